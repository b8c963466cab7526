// The load controller without a window: which folder and item requests are served at once, which
// wait for the running load and which are dropped, and the stop flag. Requests that arrive during
// a load come, as in the window, through the event dispatching inside that load; posted requests
// are served after it, in order.
#include "app/load_controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A request as the window receives it: a folder (by letter), an item (by key) or a stop.
struct Request {
    enum Kind { kFolder, kItem, kStop } kind;
    char folder = 0;
    int64_t key = 0;
};
Request Folder(char name) {
    return {Request::kFolder, name, 0};
}
Request Item(int64_t key) {
    return {Request::kItem, 0, key};
}
const Request kStop{Request::kStop};

constexpr int kItemType = 8;

// Runs the loads the controller asks for: each read or item load writes one line to `loads`
// ("A", "item 1", with " stopped" when the stop flag is set at its end, as the load's next stop
// check would find it). The first load receives `during` through its event dispatching.
class RecordingHost : public ILoadHost {
  public:
    void BeginWork() override { maxBusy = std::max(maxBusy, ++busy); }
    void EndWork() override { --busy; }
    void FolderRequestServed(TreeItem folder) override {
        served.push_back(std::string(1, char(folder)));
    }
    void ItemRequestServed(int itemType, int64_t key) override {
        EXPECT_EQ(itemType, kItemType);
        served.push_back("item " + std::to_string(key));
    }
    bool HasDatabase() const override { return hasDatabase; }
    void ShowFolderLoading(TreeItem folder) override {
        EXPECT_TRUE(controller->IsFolderLoadRunning());
        EXPECT_EQ(controller->LoadingFolder(), folder);
        steps.push_back("loading " + std::string(1, char(folder)));
    }
    void ReadFolder(TreeItem folder) override { Load(std::string(1, char(folder))); }
    void ShowFolderLoaded(TreeItem folder) override {
        steps.push_back("loaded " + std::string(1, char(folder)));
        if (throwWhenLoaded) throw std::runtime_error("the list could not be shown");
    }
    void EndBusyLook() override { steps.push_back("busy look ends"); }
    void EnableSelection(bool enabled) override {
        steps.push_back(enabled ? "selection on" : "selection off");
    }
    void LoadItem(int itemType, int64_t key) override {
        EXPECT_EQ(itemType, kItemType);
        EXPECT_TRUE(controller->IsItemLoadRunning());
        Load("item " + std::to_string(key));
    }
    void PostFolderRequest(TreeItem folder) override { posted.push_back(Folder(char(folder))); }
    void PostItemRequest(int itemType, int64_t key) override {
        EXPECT_EQ(itemType, kItemType);
        posted.push_back(Item(key));
    }

    void Deliver(const Request& request) {
        switch (request.kind) {
            case Request::kFolder:
                controller->OnFolderSelected(TreeItem(request.folder));
                break;
            case Request::kItem:
                controller->OnItemSelected(kItemType, request.key);
                break;
            case Request::kStop:
                controller->RequestStop();
                break;
        }
    }
    // Serves what was posted, as the event loop does after the current event.
    void Settle() {
        for (int round = 0; round < 20 && !posted.empty(); ++round) {
            const Request next = posted.front();
            posted.pop_front();
            Deliver(next);
        }
        EXPECT_TRUE(posted.empty());
    }

    CLoadController* controller = nullptr;
    bool hasDatabase = true;
    bool throwWhenLoaded = false;
    std::vector<Request> during;
    std::vector<std::string> loads;
    std::vector<std::string> served;
    std::vector<std::string> steps;
    std::deque<Request> posted;
    int busy = 0;
    int maxBusy = 0;

  private:
    void Load(const std::string& what) {
        // Never a load inside another.
        EXPECT_FALSE(controller->IsFolderLoadRunning() && controller->IsItemLoadRunning()) << what;
        std::vector<Request> arriving;
        arriving.swap(during);
        for (const Request& request : arriving) Deliver(request);
        loads.push_back(what + (controller->StopRequested() ? " stopped" : ""));
    }
};

class LoadControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { host_.controller = &controller_; }

    RecordingHost host_;
    CLoadController controller_{&host_};
};

TEST_F(LoadControllerTest, RequestsDuringALoadAreServedAfterItOrDropped) {
    struct Case {
        const char* what;
        bool stopBefore;  // a stop asked for while nothing ran
        Request first;
        std::vector<Request> during;  // what arrives while the first load runs, in this order
        std::vector<std::string> loads;
        bool stopAfter;
    };
    const Case cases[] = {
        {"a folder alone", false, Folder('A'), {}, {"A"}, false},
        {"another folder stops the load; the newest is served, the one between never",
         false,
         Folder('A'),
         {Folder('B'), Folder('C')},
         {"A stopped", "C"},
         false},
        {"the folder being loaded again changes nothing",
         false,
         Folder('A'),
         {Folder('A')},
         {"A"},
         false},
        {"another folder and back: the load cut short is served again",
         false,
         Folder('A'),
         {Folder('B'), Folder('A')},
         {"A stopped", "A"},
         false},
        {"a stop keeps the rows read so far and is then cleared",
         false,
         Folder('A'),
         {kStop},
         {"A stopped"},
         false},
        {"a stop before a folder request is cleared before its read",
         true,
         Folder('A'),
         {},
         {"A"},
         false},
        {"an item during a folder load is loaded after it",
         false,
         Folder('A'),
         {Item(1)},
         {"A", "item 1"},
         false},
        {"items during a folder load: only the newest is loaded",
         false,
         Folder('A'),
         {Item(1), Item(2)},
         {"A", "item 2"},
         false},
        {"an item, then another folder: the item's list goes, the item is dropped",
         false,
         Folder('A'),
         {Item(1), Folder('B')},
         {"A stopped", "B"},
         false},
        {"another folder, then an item: the item is dropped",
         false,
         Folder('A'),
         {Folder('B'), Item(1)},
         {"A stopped", "B"},
         false},
        {"an item, then the same folder again: the item is loaded after the list",
         false,
         Folder('A'),
         {Item(1), Folder('A')},
         {"A", "item 1"},
         false},
        {"an item and a stop: the item is loaded after the list stopped",
         false,
         Folder('A'),
         {Item(1), kStop},
         {"A stopped", "item 1"},
         false},
        {"a folder during an item load is served after it",
         false,
         Item(1),
         {Folder('A')},
         {"item 1", "A"},
         false},
        {"an item during an item load is loaded after it",
         false,
         Item(1),
         {Item(2)},
         {"item 1", "item 2"},
         false},
        {"an item and a folder during an item load: the item first, then the folder",
         false,
         Item(1),
         {Folder('A'), Item(2)},
         {"item 1", "item 2", "A"},
         false},
        {"folders during an item load: only the newest is served",
         false,
         Item(1),
         {Folder('A'), Folder('B')},
         {"item 1", "B"},
         false},
        {"a stop during an item load stays set", false, Item(1), {kStop}, {"item 1 stopped"}, true},
        {"after a stop while nothing ran, an item load finds it set",
         true,
         Item(1),
         {},
         {"item 1 stopped"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        CLoadController controller(&host);
        host.controller = &controller;
        if (c.stopBefore) controller.RequestStop();
        host.during = c.during;
        host.Deliver(c.first);
        host.Settle();
        EXPECT_EQ(host.loads, c.loads);
        EXPECT_EQ(controller.StopRequested(), c.stopAfter);
        EXPECT_FALSE(controller.IsFolderLoadRunning());
        EXPECT_FALSE(controller.IsItemLoadRunning());
        EXPECT_EQ(host.busy, 0);
    }
}

TEST_F(LoadControllerTest, TheStepsOfAFolderLoadAndOfAnItemLoad) {
    host_.Deliver(Folder('A'));
    EXPECT_EQ(host_.steps, (std::vector<std::string>{"loading A", "loaded A", "busy look ends"}));
    EXPECT_EQ(controller_.LoadingFolder(), TreeItem('A'));
    host_.steps.clear();
    host_.Deliver(Item(7));
    EXPECT_EQ(host_.steps, (std::vector<std::string>{"selection off", "selection on"}));
    EXPECT_EQ(host_.served, (std::vector<std::string>{"A", "item 7"}));
    EXPECT_EQ(host_.loads, (std::vector<std::string>{"A", "item 7"}));
    EXPECT_EQ(host_.maxBusy, 1);
}

TEST_F(LoadControllerTest, RequestsDuringAFolderLoadCountAsWorkAndAreReported) {
    // Each request served counts as work nested in the load it arrives in, and is reported,
    // though only the newest is loaded.
    host_.during = {Folder('B'), Folder('C')};
    host_.Deliver(Folder('A'));
    EXPECT_EQ(host_.maxBusy, 2);
    host_.Settle();
    EXPECT_EQ(host_.served, (std::vector<std::string>{"A", "B", "C", "C"}));
    EXPECT_EQ(host_.busy, 0);
}

TEST_F(LoadControllerTest, WithoutADatabaseAFolderIsShownEmptyAndNoItemIsLoaded) {
    host_.hasDatabase = false;
    controller_.RequestStop();
    host_.Deliver(Folder('A'));
    EXPECT_TRUE(host_.loads.empty());
    EXPECT_EQ(host_.steps, (std::vector<std::string>{"loading A", "loaded A", "busy look ends"}));
    // The stop is cleared after the request, as with a database.
    EXPECT_FALSE(controller_.StopRequested());

    host_.steps.clear();
    host_.Deliver(Item(1));
    EXPECT_EQ(host_.served, (std::vector<std::string>{"A", "item 1"}));
    EXPECT_TRUE(host_.loads.empty());
    EXPECT_TRUE(host_.steps.empty());
    EXPECT_EQ(host_.maxBusy, 1);
    EXPECT_EQ(host_.busy, 0);
}

TEST_F(LoadControllerTest, AFolderLoadEndedByAnExceptionDropsTheItemThatWaited) {
    host_.throwWhenLoaded = true;
    host_.during = {Item(1)};
    EXPECT_THROW(host_.Deliver(Folder('A')), std::runtime_error);
    EXPECT_FALSE(controller_.IsFolderLoadRunning());
    EXPECT_EQ(host_.steps.back(), "busy look ends");
    EXPECT_EQ(host_.busy, 0);
    EXPECT_TRUE(host_.posted.empty());

    // The next load is served as usual and no item follows it.
    host_.throwWhenLoaded = false;
    host_.Deliver(Folder('B'));
    host_.Settle();
    EXPECT_EQ(host_.loads, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
