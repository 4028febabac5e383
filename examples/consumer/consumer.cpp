// Converts one Shift_JIS CSV file of certificates into XML documents held in
// memory, through the installed library, and prints the errors of the run or
// the documents.  Exit status: 0 converted, 1 not converted.
//
//   tovrel-consumer KIND FORM_VERSION CSVFILE
#include <tovrel/tovrel.h>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tovrel-consumer KIND FORM_VERSION CSVFILE\n";
        return 2;
    }
    std::ostringstream csv;
    csv << std::ifstream(argv[3], std::ios::binary).rdbuf();

    const tovrel::Engine engine({TOVREL_DEFINITIONS_DIR});
    tovrel::RunOptions options;
    options.kind = argv[1];
    options.form_version = argv[2];
    options.software_name = "Tovrel consumer";
    const tovrel::Result result =
        engine.ConvertData(csv.str(), options, tovrel::TextEncoding::kShiftJis);

    for (const tovrel::Error& e : result.errors)
        std::cout << "error " << e.entry << '\n';
    for (size_t i = 0; i < result.documents.size(); ++i) {
        const tovrel::Document& d = result.documents[i];
        std::cout << "document " << i + 1 << ": " << d.result_line << '\n' << d.xml << '\n';
    }
    return result.Succeeded() ? 0 : 1;
}
