#pragma once

#include <string>

namespace titleimport {

// Readies the process for a run before anything is opened: standard streams that pass bytes
// unchanged and cannot be mistaken for files the run opens later, and a console whose going
// away does not kill the run halfway (its writes just fail).
void prepare_process();

// The folder the running program's file is in (UTF-8), where a player keeps it beside the game;
// empty when the system does not say.
std::string program_folder();

}  // namespace titleimport
