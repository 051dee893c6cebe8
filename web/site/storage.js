// The site's storage: the files QUORVEL.HSC and QUORVEL.CSV in IndexedDB
// (database "zindrako", store "files", each file's bytes under its name),
// and the lock every tab of the site takes around them.
'use strict';

const zindrakostore = (() => {
  // The database, or null when the browser refuses it.
  function opendb() {
    return new Promise((resolve) => {
      let req;
      try {
        req = indexedDB.open('zindrako', 1);
      } catch (e) {
        resolve(null);
        return;
      }
      req.onupgradeneeded = () => req.result.createObjectStore('files');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => resolve(null);
      req.onblocked = () => resolve(null);
    });
  }

  // The stored file's bytes, or null.
  function getfile(db, name) {
    return new Promise((resolve) => {
      try {
        const req = db.transaction('files').objectStore('files').get(name);
        req.onsuccess = () => resolve(req.result ? new Uint8Array(req.result) : null);
        req.onerror = () => resolve(null);
      } catch (e) {
        resolve(null);
      }
    });
  }

  // True once the bytes are committed to the disk; false when the storage
  // refused them (full, or gone).
  function putfile(db, name, bytes) {
    return new Promise((resolve) => {
      try {
        const t = db.transaction('files', 'readwrite', { durability: 'strict' });
        t.objectStore('files').put(bytes, name);
        t.oncomplete = () => resolve(true);
        t.onerror = t.onabort = () => resolve(false);
      } catch (e) {
        resolve(false);
      }
    });
  }

  // Runs task (which returns a promise) holding the lock of the stored
  // files, which every tab of the site takes.
  function withlock(task) {
    if (navigator.locks) return navigator.locks.request('zindrako-files', task);
    return task();
  }

  return { opendb, getfile, putfile, withlock };
})();
