// The one way the page's tests and benchmarks signal a process: only a child
// this script spawned, still running, and never a pid that kill() would take
// as a group or as every process the caller may signal.
export function signalChild(child, signal = 'SIGTERM') {
  if (!(Number.isInteger(child?.pid) && child.pid > 0) || child.exitCode !== null || child.signalCode !== null) {
    return false;
  }
  return child.kill(signal);
}
