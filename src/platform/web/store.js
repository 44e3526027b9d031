// The browser build's persistent data folder (docs/browser.md): /data lives in memory while the page runs and is
// kept in IndexedDB as one snapshot, a single record holding every file of the folder, written in one transaction.
// IndexedDB commits a transaction whole or not at all, so what a reload finds is always one whole snapshot. A
// snapshot is taken only between frames, when no write of the game is half done (a preference store transaction
// or a save file's write-and-rename happens within a frame), and only when the folder differs from the last one
// stored. At most one write is under way; what changes meanwhile goes into the next snapshot.
// Loaded before the program (emscripten's --pre-js); the page may set Module before it.
(function () {
  'use strict';
  const FOLDER = '/data';
  const DATABASE = 'runfire';
  const TABLE = 'folders';
  const KEY = 'data';

  const store = {
    db: null,
    last: null,        // the files of the snapshot last stored or being stored: {path: Uint8Array}
    writing: false,    // a snapshot's transaction is under way
    held: false,       // tests hold snapshots back to reload at a chosen moment
    commits: 0,        // snapshots stored since the page loaded
    failures: 0,       // transactions that failed (the next frame tries again)
    loadError: null,   // why the stored folder could not be read (the game starts with an empty one)
  };

  // Every regular file under the folder, by path relative to it.
  function readFolder() {
    const files = {};
    const walk = (dir, prefix) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path, prefix + name + '/');
        else if (FS.isFile(mode)) files[prefix + name] = FS.readFile(path);
      }
    };
    walk(FOLDER, '');
    return files;
  }

  function sameFiles(a, b) {
    const names = Object.keys(a);
    if (!b || names.length !== Object.keys(b).length) return false;
    for (const name of names) {
      const x = a[name];
      const y = b[name];
      if (!y || x.length !== y.length) return false;
      for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    }
    return true;
  }

  // Writes the folder's files from a stored snapshot, before the program starts.
  function restore(files) {
    // (No destructuring: emscripten's JavaScript optimiser of this version does not read it.)
    for (const name of Object.keys(files)) {
      const bytes = files[name];
      const parts = name.split('/');
      let dir = FOLDER;
      for (const part of parts.slice(0, -1)) {
        if (!part || part === '.' || part === '..') return;  // not written by readFolder: ignore the snapshot
        dir += '/' + part;
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      FS.writeFile(FOLDER + '/' + name, bytes);
    }
  }

  function open(done) {
    if (typeof indexedDB === 'undefined') { store.loadError = 'no IndexedDB'; done(); return; }
    let request;
    try { request = indexedDB.open(DATABASE, 1); } catch (e) { store.loadError = String(e); done(); return; }
    request.onupgradeneeded = () => request.result.createObjectStore(TABLE);
    request.onerror = () => { store.loadError = String(request.error); done(); };
    request.onsuccess = () => {
      store.db = request.result;
      const read = store.db.transaction(TABLE, 'readonly').objectStore(TABLE).get(KEY);
      read.onerror = () => { store.loadError = String(read.error); done(); };
      read.onsuccess = () => {
        const snapshot = read.result;
        if (snapshot && snapshot.files && typeof snapshot.files === 'object') {
          restore(snapshot.files);
          store.last = readFolder();
        }
        done();
      };
    };
  }

  // Stores the folder as it is now, if it changed and no write is under way.
  store.sync = function () {
    if (!store.db || store.writing || store.held) return false;
    const files = readFolder();
    if (sameFiles(files, store.last)) return false;
    store.last = files;
    store.writing = true;
    let transaction;
    try {
      transaction = store.db.transaction(TABLE, 'readwrite');
      transaction.objectStore(TABLE).put({ files: files, savedAt: Date.now() }, KEY);
    } catch (e) {
      store.writing = false;
      store.last = null;
      ++store.failures;
      return false;
    }
    transaction.oncomplete = () => { store.writing = false; ++store.commits; };
    // Not stored: the next frame's look at the folder finds it differs and tries again.
    transaction.onabort = transaction.onerror = () => { store.writing = false; store.last = null; ++store.failures; };
    return true;
  };

  Module.runfireStore = store;
  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdir(FOLDER);
    addRunDependency('runfire-store');
    open(() => removeRunDependency('runfire-store'));
  });

  // After each frame the runtime calls this (src/platform/web/page_hooks.cpp).
  Module.runfireFrames = 0;
  // The work of the last frames, in milliseconds (benchmarks read it).
  Module.runfireFrameWork = [];
  Module.runfireAfterFrame = function (frames, seconds, work) {
    Module.runfireFrames = frames;
    Module.runfireTime = seconds;
    Module.runfireFrameWork.push(work * 1000);
    if (Module.runfireFrameWork.length > 7200) Module.runfireFrameWork.splice(0, 3600);
    if (frames === 1) {
      Module.runfireFirstFrameAt = performance.now();
      if (Module.runfireFirstFrame) Module.runfireFirstFrame();
    }
    store.sync();
  };

  // A hidden page pauses the run, as a lost focus does on the desktop; the frame that hears of it stores the folder.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', () => {
      if (Module._rt_page_set_hidden && Module.runfireFrames > 0) Module._rt_page_set_hidden(document.hidden ? 1 : 0);
    });
    addEventListener('pagehide', () => store.sync());
  }
})();
