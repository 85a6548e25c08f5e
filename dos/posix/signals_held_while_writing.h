#pragma once
// Ctrl+C (or another signal that ends the program) must not cut a file short
// nor leave a temporary behind: while files are being written it is held,
// and once they are whole (or removed) it ends the program as it would have
// at once. A second one ends it at once.

// From now on an ending signal (dos/posix/ending_signals.h) waits for the
// writers below, and a file-size limit fails a write instead of ending the
// program. The toolkit sets this up before it does anything else; the first
// writer to start does, if nothing did.
void holdEndingSignalsWhileWriting();

// A writer about to start; once a signal is held none starts (the program
// ends instead, as below).
void startWriting();

// A writer done, its file whole or removed. The last one to finish after a
// signal was held ends the program by it; the others wait for that.
void finishWriting();

// Whether a signal is being held, so that a writer of several files can stop
// early and remove what it made.
bool endingSignalHeld();
