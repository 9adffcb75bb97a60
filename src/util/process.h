#pragma once

namespace titleimport {

// Readies the process for a run before anything is opened: standard streams that pass bytes
// unchanged and cannot be mistaken for files the run opens later, and a console whose going
// away does not kill the run halfway (its writes just fail).
void prepare_process();

}  // namespace titleimport
