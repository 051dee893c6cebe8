// What the page does for the browser's backend (platform/web/web.h). Each
// is handed to the page's object Module.web (web/site/zindrako.js); those
// that wait give the program's thread back to the browser until the page
// calls wakeUp.
mergeInto(LibraryManager.library, {
  web_present: function() { Module.web.present(); },
  web_waitkey: function() {
    Asyncify.handleSleep(function(wakeUp) { Module.web.waitkey(wakeUp); });
  },
  web_lockfile: function(name) {
    Asyncify.handleSleep(function(wakeUp) { Module.web.lockfile(UTF8ToString(name), wakeUp); });
  },
  web_unlockfile: function(name) {
    Asyncify.handleSleep(function(wakeUp) { Module.web.unlockfile(UTF8ToString(name), wakeUp); });
  },
  web_screentext: function(texts, xs, ys, n) {
    if (!Module.web || typeof Module.web.screentext !== 'function') return;
    var items = [];
    for (var i = 0; i < n; i++)
      items.push({text: UTF8ToString(HEAPU32[(texts >> 2) + i]), x: HEAP32[(xs >> 2) + i], y: HEAP32[(ys >> 2) + i]});
    Module.web.screentext(items);
  },
  web_appendstored: function(name, buf, n, head, mend) {
    var bytes = HEAPU8.slice(buf, buf + n);
    var first = head ? UTF8ToString(head) : null, ending = mend ? UTF8ToString(mend) : '\r\n';
    Asyncify.handleSleep(function(wakeUp) {
      Module.web.appendstored(UTF8ToString(name), bytes, first, ending, wakeUp);
    });
  },
});
