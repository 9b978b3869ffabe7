// The saves in the browser. The program keeps its files in memory; this page copies the saves' and
// the settings' folders from IndexedDB into it before the game starts, and back after each save: the
// whole folders in one transaction, so a tab closed or killed halfway leaves the last whole set. The
// program's own rules (a commit is a new file renamed over the old, a damaged file is moved aside
// and said so) run unchanged on the copy in memory.
//
// One tab at a time saves. The first holds a lock of the browser's, shared by every tab and window
// of the site in the same profile, for as long as it is open; a later one finds it taken and plays
// without saving, as a second copy on the desktop does, so it never writes its older coins over the
// first one's.
"use strict";

// Where the program keeps them (its home folder in the browser is /home/web_user).
const SAVE_FOLDERS = ["/home/web_user/.local/share/robot-game", "/home/web_user/.config/robot-game"];
const SAVES_DB = "robot-game-saves";
const SAVES_STORE = "files";
const SAVES_LOCK = "robot-game-saves";
// Files beside the saves that are never kept: unfinished temporary files and the desktop's lock.
const TRANSIENT = /\.lock$|\.tmp(-\d+)?$/;
// What the program's lock asks for: held, taken by another tab, not offered by this browser.
const LOCK_STATES = { held: 1, elsewhere: 2, unusable: 3 };

function createSaves(win) {
  const saves = {
    lock: "unusable", // held, elsewhere, unusable, or released when the run keeps no saves
    asked: false, // the program asked for the lock (a run with saves)
    written: 0, // whole sets written since the page opened
    problem: "", // why nothing is kept, once said
  };
  let db = null;
  let release = null;
  let latest = null; // the newest set not yet written
  let queued = false;
  let writing = false;

  const warn = (text) => {
    if (saves.problem) return;
    saves.problem = text;
    win.console.warn("robot-game: " + text);
  };

  const takeLock = () => {
    const locks = win.navigator.locks;
    if (!locks) return Promise.resolve("unusable");
    return new Promise((resolve) => {
      locks
        .request(SAVES_LOCK, { ifAvailable: true }, (lock) => {
          if (!lock) {
            resolve("elsewhere");
            return undefined;
          }
          resolve("held");
          // Held until the page is gone, or until the run turns out to keep no saves.
          return new Promise((done) => {
            release = done;
          });
        })
        .catch(() => resolve("unusable"));
    });
  };

  const openDb = () =>
    new Promise((resolve) => {
      let request;
      try {
        request = win.indexedDB.open(SAVES_DB, 1);
      } catch (e) {
        resolve({ error: String(e) });
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(SAVES_STORE);
      request.onsuccess = () => resolve({ db: request.result });
      request.onerror = () => resolve({ error: String(request.error) });
    });

  const readAll = () =>
    new Promise((resolve, reject) => {
      const found = [];
      const cursor = db.transaction(SAVES_STORE, "readonly").objectStore(SAVES_STORE).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return resolve(found);
        found.push([c.key, c.value]);
        c.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    });

  const inFolders = (path) => SAVE_FOLDERS.some((f) => path.startsWith(f + "/"));

  // Before the program starts: the lock and the files, both before it reads anything.
  saves.load = async (FS) => {
    const [lock, opened] = await Promise.all([takeLock(), openDb()]);
    saves.lock = lock;
    if (opened.error) {
      warn("this browser keeps no saves here (" + opened.error + "); progress lasts while the page is open");
      return;
    }
    db = opened.db;
    try {
      for (const [path, value] of await readAll()) {
        if (typeof path !== "string" || !inFolders(path) || !value || !(value.data instanceof Uint8Array)) continue;
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, value.data);
      }
    } catch (e) {
      warn("the saves kept in this browser could not be read (" + e + "); the game starts without them");
    }
  };

  // The program's lock, asked for as it opens its saves.
  saves.lockState = () => {
    saves.asked = true;
    return LOCK_STATES[saves.lock] || LOCK_STATES.unusable;
  };

  // Once the program has started: a run that keeps no saves (the demo, the bot) leaves the lock to
  // a tab that does.
  saves.started = () => {
    if (saves.asked) return;
    saves.lock = "released";
    if (release) release();
  };

  const collect = (FS) => {
    const files = [];
    const walk = (dir) => {
      let names;
      try {
        names = FS.readdir(dir);
      } catch (e) {
        return;
      }
      for (const name of names) {
        if (name === "." || name === ".." || TRANSIENT.test(name)) continue;
        const path = dir + "/" + name;
        const mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path);
        else if (FS.isFile(mode)) files.push([path, FS.readFile(path)]);
      }
    };
    SAVE_FOLDERS.forEach(walk);
    return files;
  };

  const write = () => {
    queued = false;
    if (writing || !latest) return;
    const files = latest;
    latest = null;
    writing = true;
    const done = () => {
      writing = false;
      if (latest) write();
    };
    let tx;
    try {
      tx = db.transaction(SAVES_STORE, "readwrite");
      const store = tx.objectStore(SAVES_STORE);
      store.clear();
      for (const [path, data] of files) store.put({ data }, path);
    } catch (e) {
      warn("the saves could not be kept in this browser (" + e + ")");
      done();
      return;
    }
    tx.oncomplete = () => {
      saves.written++;
      done();
    };
    tx.onabort = () => {
      warn("the saves could not be kept in this browser (" + tx.error + ")");
      done();
    };
  };

  // The program wrote a saves or settings file: the folders as they are now, written once the
  // frame's work is done (several files of one frame go in one set).
  saves.fileSaved = (FS) => {
    if (!db || saves.lock === "elsewhere" || saves.lock === "released") return;
    latest = collect(FS);
    if (!queued) {
      queued = true;
      win.queueMicrotask(write);
    }
  };

  // Nothing waits to be written (the tests wait for it before closing the browser).
  saves.idle = () => !queued && !writing && !latest;
  return saves;
}

if (typeof module !== "undefined") module.exports = { createSaves, SAVE_FOLDERS };
