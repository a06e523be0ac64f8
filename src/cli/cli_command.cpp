#include "cli_command.h"

#include <iostream>

namespace mirelo::cli {

void printJsonLine(const std::string& json) {
    std::cout << json << '\n';
}

} // namespace mirelo::cli
