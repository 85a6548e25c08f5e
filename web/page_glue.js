// Joins the compiled viewer to its page (page/page.js hands it `Module.page`):
// the standard streams go to the page's text screen, the game files the viewer
// asks for are put in the current directory as the page reads them, and files
// the viewer writes are told to the page, which offers them as downloads. The
// page's import puts changed game files back the same way, unannounced.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var page = Module['page'];
  TTY.default_tty_ops.put_char = function (tty, code) { if (code !== null) page.textOut(code); };
  TTY.default_tty_ops.flush = function () {};
  TTY.default_tty1_ops.put_char = function (tty, code) { if (code !== null) page.textOut(code); };
  TTY.default_tty1_ops.flush = function () {};

  FS.mkdir(page.folder);
  FS.chdir(page.folder);
  // A file the page could not read is there but unreadable, so that the viewer
  // says so in its own words.
  page.putFile = function (name, bytes) {
    var path = page.folder + '/' + name;
    FS.writeFile(path, bytes || new Uint8Array(0));
    if (!bytes) FS.chmod(path, 0);
  };

  var write = FS.write, close = FS.close;
  var replacing = false;
  FS.write = function (stream) {
    stream.mok2Written = true;
    return write.apply(FS, arguments);
  };
  FS.close = function (stream) {
    var result = close.apply(FS, arguments);
    if (stream.mok2Written && stream.path && !replacing) page.fileWritten(stream.path, function () {
      return FS.analyzePath(stream.path).exists ? FS.readFile(stream.path) : null;
    });
    return result;
  };
  // A dump is written under a temporary name that then takes the dump's own:
  // the page hears of it by that name.
  var rename = FS.rename;
  FS.rename = function (oldPath, newPath) {
    var result = rename.apply(FS, arguments);
    var path = FS.lookupPath(newPath).path;
    page.fileWritten(path, function () { return FS.analyzePath(path).exists ? FS.readFile(path) : null; });
    return result;
  };
  page.readFile = function (path) { return FS.readFile(path); };
  page.folderNames = function () {
    return FS.readdir('.').filter(function (name) { return FS.isFile(FS.stat(name).mode); });
  };
  page.replaceFile = function (name, bytes) {
    replacing = true;
    try { FS.writeFile(name, bytes); } finally { replacing = false; }
  };
});
