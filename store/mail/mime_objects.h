// Small helpers around GMime objects for the MIME files of an item: ownership of references, the
// library's one-time set-up, the walk over a message's leaf parts and writing with CR LF lines.
#pragma once

#include <gmime/gmime.h>

#include <functional>
#include <memory>
#include <string>

// Owns one reference of a GMime (GObject) object.
struct MimeUnref {
    void operator()(void* object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <typename T>
using MimeRef = std::unique_ptr<T, MimeUnref>;

// Sets the library up once per process.
void EnsureMimeLibrary();

// Nesting of multiparts followed below a message's top part; deeper parts are not visited (a
// hostile file could nest them until the stack runs out).
constexpr int kMaxMimePartDepth = 64;

// Calls `visit` for every leaf below `top` in order: parts, and attached messages as one leaf
// each (their inside is not entered).
void ForEachLeafPart(GMimeObject* top, const std::function<void(GMimeObject*)>& visit);

// The file name of a leaf (disposition "filename", else content type "name"), UTF-8; null when
// it has none.
const char* LeafFileName(GMimeObject* leaf);

// A content id without the angle brackets it may carry.
std::string BareContentId(std::string id);

// Writes `object` to a new file at `path` (created exclusively, mode 0600, no link followed)
// with every line ending in CR LF. False when the file cannot be made or written.
bool WriteMimeObject(GMimeObject* object, const std::string& path);
