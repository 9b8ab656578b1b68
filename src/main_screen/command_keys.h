// The key dispatcher of the main screen: carries out the command left while a message was being
// sent, keeps the clock running while it waits, then reads one key and acts on it (entry editing,
// CW messages, panels and dialogs, band, mode, serial and speed, or a loop request).
#pragma once

namespace cwlog {

class Program;

// One key per call; returns without reading one when a deferred command has set loopRequest.
void DispatchKey(Program& program);

}  // namespace cwlog
