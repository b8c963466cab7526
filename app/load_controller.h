// The folder and item requests of the main window apart from its widgets: which load runs now,
// which request waits for the running load and which is dropped, and the stop flag that the
// progress callback of every walk reads.
//
// Loads run on the user-interface thread and dispatch events while they run (the progress
// callback), so requests arrive inside the load they would disturb. The rules:
// - A folder request during a folder load of another folder stops that load and is served after
//   it; one for the folder being loaded changes nothing. Only the newest request is served, and a
//   load cut short by a request for another folder is served again when the newest request is the
//   same folder (the list would otherwise stay incomplete).
// - A folder request during an item load waits for the item's end.
// - An item request during a folder load or another item load waits for that load's end; only the
//   newest waits. One waiting for a folder load is dropped when its list goes (a folder load is
//   served next) or the load ends by an exception.
// Waiting requests are posted (served after the current event), never run inside the load.
#pragma once

#include <cstdint>

#include "store/tree_control.h"

// What the controller asks of the window.
class ILoadHost {
  public:
    virtual ~ILoadHost() = default;

    // The busy state around each load served; a load served inside another nests.
    virtual void BeginWork() = 0;
    virtual void EndWork() = 0;
    // A request as it is served.
    virtual void FolderRequestServed(TreeItem folder) = 0;
    virtual void ItemRequestServed(int itemType, int64_t key) = 0;
    // A database is open: folders are read and items loaded only then.
    virtual bool HasDatabase() const = 0;

    // A folder load: the list and the preview emptied and the folder's caption and the list's
    // busy look shown; the folder's rows read into the list (nothing leaves it); the rows
    // counted and the busy look ended. EndBusyLook also runs when the load ends by an exception.
    virtual void ShowFolderLoading(TreeItem folder) = 0;
    virtual void ReadFolder(TreeItem folder) = 0;
    virtual void ShowFolderLoaded(TreeItem folder) = 0;
    virtual void EndBusyLook() = 0;

    // An item load: the tree and the list take no selection during it (enabled again, the list
    // is given the focus); the item is read into the preview (nothing leaves it).
    virtual void EnableSelection(bool enabled) = 0;
    virtual void LoadItem(int itemType, int64_t key) = 0;

    // A request served after the current event, as a new request.
    virtual void PostFolderRequest(TreeItem folder) = 0;
    virtual void PostItemRequest(int itemType, int64_t key) = 0;
};

class CLoadController {
  public:
    explicit CLoadController(ILoadHost* host) : host_(host) {}

    // The requests, as the window receives them.
    void OnFolderSelected(TreeItem folder);
    void OnItemSelected(int itemType, int64_t key);

    bool IsFolderLoadRunning() const { return folderLoadRunning_; }
    // The folder of the running or last folder load.
    TreeItem LoadingFolder() const { return loadingFolder_; }
    bool IsItemLoadRunning() const { return itemLoadDepth_ > 0; }

    // The user asked to stop the running work (also set by a request for another folder during
    // a folder load); cleared before each folder read and after each folder request served
    // directly. Item loads neither set nor clear it.
    bool StopRequested() const { return stopFlag_; }
    void RequestStop() { stopFlag_ = true; }
    void ClearStop() { stopFlag_ = false; }

  private:
    void ShowFolderContents(TreeItem folder);
    // Posts the requests that waited for the load that has just ended.
    void PostDeferredRequests();

    ILoadHost* host_;
    TreeItem newestRequest_ = 0;
    TreeItem loadingFolder_ = 0;
    bool folderLoadRunning_ = false;
    // The running folder load was stopped because another folder was asked for.
    bool loadCutBySwitch_ = false;
    int itemLoadDepth_ = 0;
    bool folderRequestDeferred_ = false;
    bool itemRequestDeferred_ = false;
    int deferredItemType_ = 0;
    int64_t deferredItemKey_ = 0;
    bool stopFlag_ = false;
};
