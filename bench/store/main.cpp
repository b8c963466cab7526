// store_bench: measures the store on a written Exchange database.
//   store_bench write OUT.edb REVISION PAGESIZE MAILBOXES FOLDERS_PER_MAILBOX ITEMS BIG_ITEMS
//       writes a private store: MAILBOXES mailboxes with FOLDERS_PER_MAILBOX folders each, ITEMS
//       items spread over the first mailbox's folders and BIG_ITEMS more in its folder "Big".
//   store_bench run FILE.edb
//       scans the file (with the tree build), then lists "Mailbox 0/Big" into a recording grid;
//       prints the times and the peak resident memory after each step.
//   store_bench full [--layout 2013|2003|both] [--data DIR] [--items N] [--mailboxes M]
//                    [--folders F] [--rebuild]
//       builds (once, cached in DIR) a database of some gigabytes with a mailbox of N items
//       (default 200000, a quarter of them in one folder), reads it into the page cache, then
//       measures in child processes of their own the scan with the tree build, the listing of
//       the big folder into a counting grid and into a recording grid, and `esedbexport -T` of
//       that folder's table; prints times, peak memory and the ratio (see bench/README.md).
//   store_bench build 2013|2003 OUT.edb [N [M F]]   writes the big database only
//   store_bench scan FILE.edb                   one measured scan
//   store_bench list FILE.edb PATHS counting|recording   one measured listing per path
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/store/full_run.h"
#include "bench/store/store_phases.h"
#include "ese/database_header.h"
#include "platform/temp_folders.h"
#include "store/edb_reader.h"
#include "tools/support/exchange_fixture.h"
#include "tools/support/recording_panes.h"

namespace {

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Write(char** argv) {
    using namespace exfixture;
    Database db;
    db.revision = static_cast<uint32_t>(std::stoul(argv[3]));
    db.pageSize = static_cast<uint32_t>(std::stoul(argv[4]));
    const int mailboxes = std::stoi(argv[5]);
    const int folders = std::stoi(argv[6]);
    const long items = std::stol(argv[7]);
    const long bigItems = std::stol(argv[8]);
    for (int m = 0; m < mailboxes; ++m) {
        const auto index = static_cast<uint64_t>(m + 1);
        // Numbers and folder ids unique across mailboxes, also in their short table-name forms.
        const uint64_t number = 0x0100000000000000ULL | index;
        Mailbox mailbox{"Mailbox " + std::to_string(m), number, {}, false};
        const uint64_t base = 0x0100000000000000ULL | (index << 32);
        mailbox.folders.push_back({"Top", base | 0x10, number, "", "/"});
        mailbox.folders.push_back({"Big", base | 0x11, base | 0x10, "IPF.Note", "/Inbox"});
        for (int f = 0; f < folders; ++f)
            mailbox.folders.push_back({"Folder " + std::to_string(f),
                                       base | (0x100 + static_cast<uint64_t>(f)), base | 0x10,
                                       "IPF.Note", ""});
        db.mailboxes.push_back(std::move(mailbox));
    }
    const auto& first = db.mailboxes[0];
    for (long i = 0; i < items + bigItems; ++i) {
        Item item;
        item.key = 0x1000000000000000ULL + 0x100ULL * static_cast<uint64_t>(i);
        item.folder =
            i < bigItems
                ? first.folders[1].id
                : first.folders[2 + static_cast<size_t>(i) % static_cast<size_t>(folders)].id;
        item.from = "Sender " + std::to_string(i % 97);
        item.subject = "Subject of item " + std::to_string(i);
        item.t39 = 129498606000000000ULL + static_cast<uint64_t>(i) * 600000000ULL;
        db.items.push_back(std::move(item));
    }
    const auto result = esewriter::WriteEseDatabase(Design(db), argv[2]);
    std::printf("wrote %s: %u pages of %u bytes\n", argv[2], result.pageCount, result.pageSize);
    return 0;
}

int Run(const std::string& path) {
    EseDatabaseInfo info;
    if (!GetDatabaseFileInfo(path, info)) return 1;
    recording_panes::RecordingTree tree;
    recording_panes::RecordingGrid grid;
    recording_panes::RecordingPlanner planner;
    CEdbReader reader(GetPrivateTempFolder() + "store_bench/");
    reader.SetDatabaseFormat(info.pageSize, info.formatRevision);
    reader.planner = &planner;
    reader.rootItem = tree.InsertItem(u"db", 9, kTreeRoot);
    const TreeItem root = reader.rootItem;
    const long before = PeakKiB();
    auto start = std::chrono::steady_clock::now();
    reader.ScanDatabase(path, "", info.pageSize, &tree);
    std::printf("scan with tree build: %.3f s, %d tree items, peak %ld KiB (before %ld KiB)\n",
                Seconds(start), tree.insertCount, PeakKiB(), before);
    const TreeItem big = tree.FindPath(root, u"Mailbox 0/Big");
    start = std::chrono::steady_clock::now();
    reader.LoadFolderItems(big, &grid);
    std::printf("listing Mailbox 0/Big: %.3f s, %d rows, peak %ld KiB\n", Seconds(start),
                grid.GetRowCount(), PeakKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 9 && std::string(argv[1]) == "write") return Write(argv);
    if (argc == 3 && std::string(argv[1]) == "run") return Run(argv[2]);
    if (argc >= 2 && std::string(argv[1]) == "full") return storebench::RunFull(argc - 2, argv + 2);
    if ((argc == 4 || argc == 5 || argc == 7) && std::string(argv[1]) == "build") {
        storebench::Sizes sizes;
        if (argc >= 5) sizes.items = argv[4];
        if (argc == 7) {
            sizes.mailboxes = argv[5];
            sizes.folders = argv[6];
        }
        return storebench::RunBuild(argv[2], argv[3], sizes);
    }
    if (argc == 3 && std::string(argv[1]) == "scan") return storebench::RunScanPhase(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "list")
        return storebench::RunListPhase(argv[2], argv[3], std::string(argv[4]) == "recording");
    std::fprintf(stderr,
                 "usage: store_bench write OUT.edb REVISION PAGESIZE MAILBOXES FOLDERS ITEMS "
                 "BIG_ITEMS\n       store_bench run FILE.edb\n"
                 "       store_bench full [--layout 2013|2003|both] [--data DIR] [--items N] "
                 "[--mailboxes M] [--folders F] [--rebuild]\n"
                 "       store_bench build 2013|2003 OUT.edb [ITEMS [MAILBOXES FOLDERS]]\n"
                 "       store_bench scan FILE.edb\n"
                 "       store_bench list FILE.edb PATH[;PATH...] counting|recording\n");
    return 2;
}
