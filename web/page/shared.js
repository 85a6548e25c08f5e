// What the page around the viewer (page.js) and the toolkit's studio
// (studio.js) share: the run on show and what it started from, the status
// row, downloads, and the DOS rule for the spelling of a name.

export const byId = (id) => document.getElementById(id);

// What the next run starts from (the demo, or a folder's files) and the run
// on show: page.js sets them, the studio reads them and hands the viewer the
// files an import changed.
export const current = { source: null, run: null };

export function wake() {
  const run = current.run;
  if (run && run.wake) {
    const resume = run.wake;
    run.wake = null;
    resume();
  }
}

// ---- The status row ------------------------------------------------------

// The row says what the viewer's status line says. A toolkit command may
// show a line of its own while it runs; the viewer's comes back after it.
let viewerLine = '', commandLine = '';

export function viewerStatus(text) {
  viewerLine = text;
  if (!commandLine) byId('status').textContent = text;
}

export function commandStatus(text) {
  commandLine = text;
  byId('status').textContent = text || viewerLine;
}

// ---- Downloads -----------------------------------------------------------

export function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// ---- Names ---------------------------------------------------------------

// DOS folds only the ASCII letters.
const asciiUpper = (name) => name.replace(/[a-z]/g, (letter) => letter.toUpperCase());
export const sameName = (a, b) => asciiUpper(a) === asciiUpper(b);

// Of the names a folder gives for one DOS name, the one the native programs
// open: the exact spelling, else the least of the others in byte order, so
// that the viewer and the toolkit read the same file.
export function spellingOf(names, wanted) {
  let chosen = null;
  for (const name of names) {
    if (name === wanted) return name;
    if (sameName(name, wanted) && (chosen === null || name < chosen)) chosen = name;
  }
  return chosen;
}
