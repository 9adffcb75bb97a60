#include <string>
#include <vector>

#include "kit/kit.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return titleimport::run_titlekit(titleimport::Kit{}, arguments);
}
