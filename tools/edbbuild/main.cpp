// edbbuild DESCRIPTION.json OUT.edb [OUT.stm]: writes an Exchange mailbox database described by
// a JSON file (format: README.md beside this file). Exit status 0 on success, 2 on wrong
// arguments or a description that cannot be read, 1 when the database cannot be written.
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/writer/exchange_database.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: edbbuild DESCRIPTION.json OUT.edb [OUT.stm]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "edbbuild: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    esewriter::ExchangeDescription description;
    try {
        const std::string path = argv[1];
        const size_t slash = path.find_last_of('/');
        description = esewriter::ExchangeDescriptionFromJson(
            esewriter::JsonValue::Parse(text.str()),
            slash == std::string::npos ? "." : path.substr(0, slash));
    } catch (const std::exception& e) {
        std::cerr << "edbbuild: " << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    try {
        esewriter::EseWriteResult result =
            esewriter::WriteExchangeDatabase(description, argv[2], argc == 4 ? argv[3] : "");
        std::cout << argv[2] << ": " << result.tables.size() << " tables, " << result.pageCount
                  << " pages of " << result.pageSize << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "edbbuild: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
