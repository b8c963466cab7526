// The folder view's tree control as the store drives it.
#pragma once

#include <cstdint>
#include <string>

// A tree item handle; 0 is no item. kTreeRoot stands for the invisible root when inserting.
using TreeItem = std::uint64_t;
inline constexpr TreeItem kTreeRoot = 0;

class ITreeControl {
  public:
    virtual ~ITreeControl() = default;

    // Inserts an item under `parent` (kTreeRoot: top level) at its sorted position among its
    // siblings; the image is used as image and selected image. Returns the new item.
    virtual TreeItem InsertItem(const std::u16string& text, int image, TreeItem parent) = 0;
    virtual void Expand(TreeItem item) = 0;
    virtual void DeleteItem(TreeItem item) = 0;
    virtual void DeleteAllItems() = 0;

    // First child (0: none), next sibling (0: none), text and image of an item.
    virtual TreeItem GetChildItem(TreeItem item) const = 0;
    virtual TreeItem GetNextSiblingItem(TreeItem item) const = 0;
    virtual std::u16string GetItemText(TreeItem item) const = 0;
    virtual int GetItemImage(TreeItem item) const = 0;
};
