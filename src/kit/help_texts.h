#pragma once

#include <string>

namespace titleimport {

// titlekit's help: the program's, each command's, and the program's alone in a window of its own.
enum class HelpTopic { main, check, fix, export_title, preview, window };

std::string help_text(HelpTopic topic);

}  // namespace titleimport
