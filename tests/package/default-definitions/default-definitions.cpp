// Checks a CSV file of kind 005 with an Engine made without a definitions
// folder; prints the folder it uses and the run's detail error text.
// Exit status: 0 no error, 1 otherwise, 2 usage.
#include <tovrel/tovrel.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: default-definitions CSVFILE\n";
        return 2;
    }
    const tovrel::Engine engine;
    tovrel::RunOptions options;
    options.kind = "005";
    options.form_version = "1.0";
    const tovrel::Result result = engine.Check(argv[1], options);
    std::cout << engine.Definitions().string() << '\n' << result.detail_text << '\n';
    return result.Succeeded() ? 0 : 1;
}
