#include "app/load_controller.h"

#include "app/scope_exit.h"

void CLoadController::OnFolderSelected(TreeItem folder) {
    newestRequest_ = folder;
    if (itemLoadDepth_ > 0) {
        // Never a folder load inside an item load: the request is served once the item is shown.
        folderRequestDeferred_ = true;
        return;
    }
    host_->FolderRequestServed(folder);
    host_->BeginWork();
    const ScopeExit work([this] { host_->EndWork(); });
    if (!folderLoadRunning_) {
        ShowFolderContents(folder);
        stopFlag_ = false;
    } else if (folder != loadingFolder_) {
        stopFlag_ = true;
        loadCutBySwitch_ = true;
    }
}

void CLoadController::ShowFolderContents(TreeItem folder) {
    folderLoadRunning_ = true;
    loadCutBySwitch_ = false;
    // The load-running flag and the list's busy look end with the load, by exception too.
    // An item asked for during the load and not posted by its end (the list is about to go, or
    // ended by an exception) is not loaded later.
    const ScopeExit running([this] {
        host_->EndBusyLook();
        folderLoadRunning_ = false;
        itemRequestDeferred_ = false;
    });
    loadingFolder_ = folder;
    host_->ShowFolderLoading(folder);
    if (host_->HasDatabase()) {
        stopFlag_ = false;
        host_->ReadFolder(folder);
    }
    host_->ShowFolderLoaded(folder);
    folderLoadRunning_ = false;

    // The newest request is served next; so is this folder again when its load was cut short by
    // a request for another folder (the list would otherwise stay incomplete).
    // An item asked for during the load is loaded after it, unless its list is about to go.
    if (newestRequest_ != folder || loadCutBySwitch_) {
        loadCutBySwitch_ = false;
        host_->PostFolderRequest(newestRequest_);
    } else {
        PostDeferredRequests();
    }
}

void CLoadController::OnItemSelected(int itemType, int64_t key) {
    if (itemLoadDepth_ > 0 || folderLoadRunning_) {
        // Never an item load inside another or inside a folder load (a row clicked while the
        // list fills): the newest item is loaded once the running load has ended.
        itemRequestDeferred_ = true;
        deferredItemType_ = itemType;
        deferredItemKey_ = key;
        return;
    }
    host_->ItemRequestServed(itemType, key);
    if (!host_->HasDatabase()) return;
    host_->BeginWork();
    const ScopeExit work([this] { host_->EndWork(); });
    host_->EnableSelection(false);
    ++itemLoadDepth_;
    {
        const ScopeExit restore([this] {
            --itemLoadDepth_;
            host_->EnableSelection(true);
        });
        host_->LoadItem(itemType, key);
    }
    PostDeferredRequests();
}

void CLoadController::PostDeferredRequests() {
    if (itemRequestDeferred_) {
        itemRequestDeferred_ = false;
        host_->PostItemRequest(deferredItemType_, deferredItemKey_);
    }
    if (folderRequestDeferred_) {
        folderRequestDeferred_ = false;
        host_->PostFolderRequest(newestRequest_);
    }
}
