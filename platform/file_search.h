// A file finder: lists the entries of a folder tree whose names match a mask, reporting each
// folder and each find through a callback (which may stop the search).
//
// The walk keeps its own stack, so the depth of a tree never deepens the call stack, and opens
// each folder relative to its parent's open descriptor, so that a folder whose path is longer
// than the system takes whole (PATH_MAX) is searched too; the paths it reports are whole. It
// never descends through a symbolic link, enters each folder (device and inode) at most once, and
// does not enter pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...), whose trees are
// endless or costly to read and hold no files of interest. Folders that cannot be read are passed
// over.
//
// The results are kept as a table of the folders that hold them (each its parent's index and
// its own name) and each result as its folder's index and its own name, so that the memory they
// take grows with the names read, not with the depth of a tree times its finds (a chain of 3,000
// folders of 200-byte names, one find on each level, gives whole paths of about 900 MB); a
// result's whole path is made when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFileSearch;

// The callback's codes.
inline constexpr int kFileFound = 0;      // a file was found and appended to the results
inline constexpr int kFileFiltered = 1;   // a file did not pass the filters (none are set)
inline constexpr int kFolderStarted = 2;  // the finder starts listing a folder's own entries
inline constexpr int kFolderReading = 3;  // still reading a large folder; nothing new to show
using FileSearchCallback = void (*)(CFileSearch* finder, int code, void* context);

// Appends '\' (or '/' when `useForwardSlash`) to a non-empty path that does not end in either.
std::string AddBackslash(const std::string& path, bool useForwardSlash);

// Whether `name` matches a mask of '*' (any run) and '?' (one byte), ASCII letters compared
// without regard to case; "*.*" matches every name.
bool MaskMatches(const std::string& mask, const std::string& name);

struct CFileSearchOptions {
    // An empty folder, the mask "*.*", subfolders not searched.
    void Reset();

    std::string folder;
    std::string mask = "*.*";
    bool searchSubfolders = false;
};

// A path split into folder, file name and extension (without its leading dot), re-joined on
// request.
class CFilePath {
  public:
    CFilePath() = default;
    explicit CFilePath(const std::string& path) { SetPath(path); }

    void SetPath(const std::string& path);
    // Folder + name, then "." and the extension when there is one: the path as passed in.
    std::string GetPath() const;

    const std::string& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    const std::string& Extension() const { return extension_; }

  private:
    std::string folder_;
    std::string name_;
    std::string extension_;
};

class CFileSearch {
  public:
    CFileSearch() = default;
    ~CFileSearch() = default;
    CFileSearch(const CFileSearch&) = delete;
    CFileSearch& operator=(const CFileSearch&) = delete;

    void SetCallback(FileSearchCallback callback, void* context);
    void ClearResults();

    // Searches options.folder, and below it when options.searchSubfolders is set: a folder's
    // subfolders first (depth-first, in the order the directory lists them), then its own
    // matching entries; a matching folder is listed with a trailing '/'. Every folder whose own
    // entries are listed is reported first (code 2), every find after it is appended (code 0).
    // Returns the number of results, those of earlier searches not cleared included.
    size_t FindFiles(const CFileSearchOptions& options);

    size_t GetResultCount() const { return results_.size(); }
    // The result at `index`, or an empty path outside the list. Its path is made on each call,
    // in the time of its length.
    CFilePath GetResult(size_t index) const;
    // Ends the running search: the loops return at their next entry; what was found stays.
    void Stop() { stop_ = true; }
    // The folder whose own entries are being listed, ending in '/'.
    const std::string& CurrentFolder() const { return currentFolder_; }

  private:
    // A folder holding results, or one above such a folder: the base folder of a search names
    // its whole path, with the separator it ends in, and has no parent; any other folder names
    // itself, with a '/' after it.
    struct ResultFolder {
        size_t parent;
        std::string name;
    };
    // A result: its folder and its own name ('/' after a folder's).
    struct Result {
        size_t folder;
        std::string name;
    };
    static constexpr size_t kNoParent = SIZE_MAX;

    void Report(int code);
    std::string PathOf(const Result& result) const;

    std::vector<ResultFolder> folders_;
    std::vector<Result> results_;
    bool stop_ = false;
    FileSearchCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::string currentFolder_;
};
