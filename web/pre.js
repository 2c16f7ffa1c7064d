// Runs inside the game's script before it starts: the game's options from the page address, the
// data folder in the page's IndexedDB, and the copies of that folder back to IndexedDB after
// every finished write (asked for by the game, one at a time).

Module.arguments = Module.arguments || (function () {
  // Only these options may come from the address; each value still goes through the game's own
  // option checks.
  var allowed = { autoplay: '--autoplay', policy: '--policy', seed: '--seed', lang: '--lang' };
  var args = [];
  var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  Object.keys(allowed).forEach(function (name) {
    var value = query.get(name);
    if (value !== null && value !== '') args.push(allowed[name], value);
  });
  return args;
})();

Module.taletapStorage = (function () {
  var storage = {
    mounted: false,   // the folder is backed by IndexedDB
    busy: false,      // a copy is on its way
    again: false,     // another write finished while it was
    syncs: 0,         // copies finished
    problem: null,    // why the folder will not outlive the page, once known
  };
  var reported = false;

  function describe(err) {
    if (!err) return 'the browser refused to store the game\'s data';
    var name = err.name || '';
    if (name === 'QuotaExceededError' || /quota/i.test(String(err.message || err))) return 'the browser\'s storage is full';
    return 'the browser refused to store the game\'s data (' + (name || String(err.message || err)) + ')';
  }

  // The game hears of it once its runtime is up; only the first reason is kept.
  storage.report = function (why) {
    if (storage.problem === null) storage.problem = why;
    if (!reported && runtimeInitialized) {
      reported = true;
      Module.ccall('taletap_storage_problem', null, ['string'], [storage.problem]);
    }
  };

  storage.sync = function () {
    if (!storage.mounted) return;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    var finished = false;
    // A copy the browser never answers (a refused transaction can end without a word) counts as
    // failed, so later writes still get their copy.
    var timer = setTimeout(function () { end(new Error('no answer from IndexedDB')); }, 15000);
    function end(err) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      storage.busy = false;
      if (err) storage.report(describe(err));
      else storage.syncs++;
      if (storage.again) {
        storage.again = false;
        storage.sync();
      }
    }
    try {
      FS.syncfs(false, end);
    } catch (e) {
      end(e);
    }
  };
  return storage;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/data';
  ENV.TALETAP_CONTENT_DIR = '/content';
  ENV.TALETAP_SOURCE_DIR = '/content';
  ENV.TALETAP_AUDIO_DIR = '/content/audio';
  FS.mkdir('/data');
  var storage = Module.taletapStorage;
  var idb = null;
  try {
    idb = typeof indexedDB !== 'undefined' ? indexedDB : null;
  } catch (e) {
    idb = null;  // some private modes throw on the mere reading
  }
  if (!idb) {
    storage.report('this browser keeps no storage for the page');
    return;
  }
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('taletap-storage');
  var settled = false;
  var timer = setTimeout(function () { settle(new Error('no answer from IndexedDB')); }, 8000);
  function settle(err) {
    if (settled) return;
    settled = true;
    clearTimeout(timer);
    if (err) storage.report(storage.problem || 'the browser refused to open the game\'s storage');
    else storage.mounted = true;
    removeRunDependency('taletap-storage');
  }
  try {
    FS.syncfs(true, settle);
  } catch (e) {
    settle(e);
  }
});

Module.onRuntimeInitialized = (function (previous) {
  return function () {
    // A problem found before the runtime was up reaches the game now, before its first frame.
    if (Module.taletapStorage.problem !== null) Module.taletapStorage.report(Module.taletapStorage.problem);
    if (previous) previous();
  };
})(Module.onRuntimeInitialized);
