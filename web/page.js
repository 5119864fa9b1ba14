// The page around the game: loads it (or a scripted run), shows its frames on the canvas, hands
// it the pointers, catches the browser's back gesture, shows the page's few messages, and does
// what a phone asks of a game in a browser:
//
// - The first tap (the first touch lifted, click or key: the events a browser counts as the
//   user's own) starts the sound, asks for the whole screen and the landscape lock on a touch
//   device, opens a link the parental gate has let through, and keeps the screen awake.
// - Turned upright, or hidden, the game is away: its background hooks run, its time, timers and
//   music stop, and it comes back as it was.
// - Leaving (the exit question answered yes) goes back to the page the child came from, or shows
//   a goodbye picture with the sound off; a tap on the picture starts the game again.
//
// Query parameters:
//   ?script=URL   play the headless runner's script from URL instead of the game; the runner's
//                 event log becomes window.garagePalsEvents (its JSON objects, in order) and
//                 window.garagePalsDone = { status } when the run ends
//   &frame=WxH &seed=N &until=S &start=NAME &car=N   as for the headless runner
//   &frametimes=1 every frame drawn and timed (/run/frame_times.txt, as --frame-times writes it):
//                 the benchmark page (bench/web_frame_times.py reads it beside the native run's)
//   ?script=URL&live=1  the script's input played on the game as it really runs (WebGL, the
//                 device's pixels, decoding ahead), each command at the game step it falls on;
//                 window.garagePalsDone = { status, heapBytes } when it ends, and
//                 window.garagePalsFrameTimes the frames' times: the benchmark's visits;
//                 &speed=N runs the game N times as fast as real time (1 to 4: the tests' visits)
//   ?start=NAME &car=N &seed=N                       for the game as well
//   ?renderer=software                               never WebGL (the default: WebGL where it works)
//   ?nosw=1                                          no service worker (no offline play)
//   ?easy-touch=1 / ?easy-touch=0                    every task by taps alone (--easy-touch), on or
//                 off; the page keeps the choice until the other one is asked for (the manifest's
//                 "easy touch" shortcut opens ?easy-touch=1); a scripted run takes it from its own
//                 query alone
var GaragePalsPage = (function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('game');
  var context = null;  // the canvas's 2D context, taken at the first software frame
  var frameCanvas = document.createElement('canvas');
  var frameContext = frameCanvas.getContext('2d');
  var guarded = false;
  var backPresses = 0;
  var shown = {};
  // ?script=URL&live=1 plays the script's input on the game itself, drawn and timed as it runs.
  var liveMode = params.has('script') && params.get('live') === '1';
  var scriptMode = params.has('script') && !liveMode;
  var MESSAGE_SECONDS = 12;

  window.garagePalsEvents = [];
  window.garagePalsMessages = [];

  // One short message for the grown-up, each text once, above the game's lower buttons; with a
  // picture (a <template> of index.html) where one says it at a glance. It takes no taps.
  function message(text, picture) {
    if (shown[text]) return;
    shown[text] = true;
    window.garagePalsMessages.push(text);
    console.warn('garagepals: ' + text);
    var box = document.getElementById('messages');
    var line = document.createElement('div');
    line.className = 'message';
    var template = picture && document.getElementById(picture);
    if (template) line.appendChild(template.content.cloneNode(true));
    var words = document.createElement('span');
    words.textContent = text;
    line.appendChild(words);
    box.appendChild(line);
    setTimeout(function () { line.classList.add('going'); }, MESSAGE_SECONDS * 1000);
    setTimeout(function () { line.remove(); }, MESSAGE_SECONDS * 1000 + 700);
  }

  // ---- Frames ----

  // A frame is up: drawn by WebGL (pointer 0), or a software picture of width x height at
  // pointer in the program's memory, which goes onto the canvas here, scaled into the box the
  // game chose: [canvas width, canvas height, x, y, w, h] in device pixels.
  function present(heap, pointer, width, height, box) {
    if (pointer) presentPicture(heap, pointer, width, height, box);
    if (window.garagePalsFirstFrameMs === undefined) {
      window.garagePalsFirstFrameMs = performance.now();
      document.getElementById('loading').hidden = true;
      GaragePalsAudio.decodeAll();  // the sounds, a few at a time, now that the game shows
      keepAwake();
    }
  }

  function presentPicture(heap, pointer, width, height, box) {
    if (!context) context = canvas.getContext('2d', { alpha: false });
    if (frameCanvas.width !== width || frameCanvas.height !== height) {
      frameCanvas.width = width;
      frameCanvas.height = height;
    }
    var pixels = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
    frameContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    // The canvas at the device's own pixels, the picture in its box, black around it.
    if (canvas.width !== box[0]) canvas.width = box[0];
    if (canvas.height !== box[1]) canvas.height = box[1];
    context.fillStyle = '#000';
    context.fillRect(0, 0, box[0], box[1]);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(frameCanvas, box[2], box[3], box[4], box[5]);
  }

  // A canvas that had WebGL cannot draw in 2D: the game's canvas is replaced by a fresh one.
  function freshCanvas() {
    var fresh = document.createElement('canvas');
    fresh.id = canvas.id;
    fresh.tabIndex = canvas.tabIndex;
    canvas.replaceWith(fresh);
    canvas = fresh;
    context = null;
    if (window.Module) Module.canvas = fresh;
  }

  // How long each animation frame's game step and drawing took (ms), for the benchmark.
  window.garagePalsFrameTimes = [];
  function frameTime(ms) {
    var times = window.garagePalsFrameTimes;
    if (times.length < 100000) times.push(ms);
  }

  // Time between frames (the game decodes pictures of the screens to come in it): the browser's
  // idle time before the next frame, or soon after it a short task of its own where the browser
  // is never idle (a busy phone) or has no idle callback (Safari).
  var IDLE_WAIT_MS = 20;
  var idleAsked = false;
  function whenIdle() {
    if (idleAsked) return;
    idleAsked = true;
    function run(ms) {
      idleAsked = false;
      if (window.Module && Module._gp_web_idle) Module._gp_web_idle(ms);
    }
    if (window.requestIdleCallback) {
      requestIdleCallback(function (deadline) { run(deadline.didTimeout ? 0 : deadline.timeRemaining()); },
                          { timeout: IDLE_WAIT_MS });
    } else {
      setTimeout(function () { run(0); }, 0);
    }
  }

  // ---- Pointers: the mouse is touch 0, each finger or pen its own touch while it is down ----

  var POINTER = { down: 0, move: 1, up: 2, cancel: 3 };
  var pointersDown = {};

  function sendPointer(kind, e) {
    if (!window.Module || !Module._gp_web_pointer) return;
    var r = canvas.getBoundingClientRect();
    Module._gp_web_pointer(kind, e.pointerId, e.pointerType === 'mouse' ? 1 : 0, e.clientX - r.left, e.clientY - r.top);
  }

  window.addEventListener('pointerdown', function (e) {
    if (e.target !== canvas || (e.pointerType === 'mouse' && e.button !== 0)) return;
    pointersDown[e.pointerId] = true;
    // The pointer's moves and its release come to the canvas even once it has left it.
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* gone already */ }
    e.preventDefault();
    sendPointer(POINTER.down, e);
  });
  window.addEventListener('pointermove', function (e) {
    if (!pointersDown[e.pointerId]) return;
    // A fast finger's moves of one frame come in one event; each goes to the game.
    var all = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
    if (all.length > 1) all.forEach(function (c) { sendPointer(POINTER.move, c); });
    else sendPointer(POINTER.move, e);
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (!pointersDown[e.pointerId]) return;
      if (e.pointerType === 'mouse' && type === 'pointerup' && e.button !== 0) return;
      delete pointersDown[e.pointerId];
      sendPointer(type === 'pointerup' ? POINTER.up : POINTER.cancel, e);
    });
  });
  // No menu from a long press on the game.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // ---- The back gesture ----

  // The browser's back gesture is the game's back key while the game runs: the page keeps one
  // history entry of its own on top, and each time it is popped, counts a press and puts it back.
  function guardBack(on) {
    guarded = on;
    if (on && !(history.state && history.state.garagePals)) history.pushState({ garagePals: true }, '');
  }
  window.addEventListener('popstate', function () {
    if (!guarded) return;
    backPresses++;
    history.pushState({ garagePals: true }, '');
  });

  function takeBackPresses() {
    var n = backPresses;
    backPresses = 0;
    return n;
  }

  // ---- The first tap: sound, the whole screen, a link let through, the screen kept awake ----

  // Whether the browser counts this moment as the user's own act (transient activation).
  function activated() {
    var a = navigator.userActivation;
    return a ? a.isActive : true;
  }

  var fullScreenRefused = false, fullScreenAsking = false;
  var pendingLink = null;  // { url, until }
  var LINK_WAIT_MS = 3000;

  function onActivation() {
    if (!activated()) return;
    GaragePalsAudio.resume();
    if (pendingLink) {
      var link = pendingLink;
      pendingLink = null;
      if (performance.now() <= link.until) openNow(link.url);
    }
    if (!scriptMode && !left) {
      askWholeScreen();
      keepAwake();
    }
  }
  // pointerdown counts for the mouse only, pointerup and touchend for a finger.
  ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'click', 'keydown', 'keyup'].forEach(function (type) {
    window.addEventListener(type, onActivation, { capture: true, passive: true });
  });

  // The whole screen and the landscape lock, on a touch device, where the browser allows them.
  // Asked again after the child has left full screen; a browser that refuses (an iPhone has no
  // full screen in a tab) is told of once, and asked no more.
  function askWholeScreen() {
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!coarse || standalone || fullScreenRefused || fullScreenAsking) return;
    if (document.fullscreenElement || document.webkitFullscreenElement) return;
    var root = document.documentElement;
    var ask = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!ask) {
      refusedWholeScreen('this browser has no full screen for pages');
      return;
    }
    var asked;
    try {
      asked = ask.call(root, { navigationUI: 'hide' });
    } catch (e) {
      refusedWholeScreen(e);
      return;
    }
    if (asked && asked.then) {
      fullScreenAsking = true;
      asked.then(lockLandscape, refusedWholeScreen).then(function () { fullScreenAsking = false; });
    } else {
      lockLandscape();
    }
  }

  function refusedWholeScreen(why) {
    fullScreenRefused = true;
    console.warn('garagepals: no full screen: ' + why);
    message('The browser does not let the game fill the screen: add it to the home screen to play it full screen.');
  }

  function lockLandscape() {
    if (screen.orientation && screen.orientation.lock) {
      screen.orientation.lock('landscape').catch(function (e) { console.warn('garagepals: no landscape lock: ' + e); });
    }
  }

  // The screen stays on while the child plays (the browser lets the lock go when the page is
  // hidden; it is taken again when it shows).
  var wakeLock = null, wakeLockRefused = false, wakeLockAsking = false;
  function keepAwake() {
    if (scriptMode || left || wakeLock || wakeLockRefused || wakeLockAsking || document.hidden) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    wakeLockAsking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLockAsking = false;
      wakeLock = lock;
      lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
      if (left) letSleep();
    }, function (e) {
      wakeLockAsking = false;
      // Without a touch yet, the browser may still say no: asked again at the first tap.
      if (!activated() || (navigator.userActivation && !navigator.userActivation.hasBeenActive)) return;
      wakeLockRefused = true;
      console.warn('garagepals: no wake lock: ' + e);
      message('The browser does not let the game keep the screen on: it may go dark while your child plays.');
    });
  }

  function letSleep() {
    if (wakeLock) wakeLock.release().catch(function () {});
    wakeLock = null;
  }

  // ---- Links ----

  // A link opens in a new tab only inside the user's own act: one the game asks for during the
  // finger's press (the parental gate answered on touch down) opens at its release.
  function openLink(url) {
    if (!/^https?:\/\//i.test(url)) return false;
    if (activated()) return openNow(url);
    pendingLink = { url: url, until: performance.now() + LINK_WAIT_MS };
    return true;
  }

  function openNow(url) {
    try {
      // With noopener the browser hands back no window, whether or not it opened one.
      window.open(url, '_blank', 'noopener,noreferrer');
      return true;
    } catch (e) {
      return false;
    }
  }

  // ---- Away and back: hidden, or turned upright ----

  var upright = window.matchMedia ? window.matchMedia('(orientation: portrait)') : null;
  var away = false;
  function checkAway() {
    var now = document.hidden || !!(upright && upright.matches);
    if (now === away) return;
    away = now;
    if (away) letSleep();
    else keepAwake();
    GaragePalsAudio.setAway(away);
    if (window.Module && Module._gp_web_set_away) Module._gp_web_set_away(away ? 1 : 0);
  }
  document.addEventListener('visibilitychange', checkAway);
  if (upright) {
    if (upright.addEventListener) upright.addEventListener('change', checkAway);
    else upright.addListener(checkAway);
  }

  // ---- Leaving ----

  var left = false;
  // The child chose to leave: back to the page before the game, or a goodbye picture, with the
  // sound stopped and the screen let sleep; a tap on the picture starts the game again.
  function leave() {
    left = true;
    guarded = false;
    GaragePalsAudio.stopAll();
    letSleep();
    if (history.length > 2 && document.referrer) {
      history.go(-2);
      return;
    }
    var goodbye = document.getElementById('goodbye');
    goodbye.hidden = false;
    // A new press on the picture, not the lift of the one that answered yes.
    goodbye.addEventListener('pointerdown', function () {
      goodbye.addEventListener('click', function () { location.reload(); }, { once: true });
    }, { once: true });
  }

  // ---- Scripted runs ----

  function scriptFinished(status) {
    var events = [];
    try {
      var text = Module.FS.readFile('/run/events.jsonl', { encoding: 'utf8' });
      text.split('\n').forEach(function (line) {
        if (line) events.push(JSON.parse(line));
      });
    } catch (e) {
      message('The scripted run left no event log: ' + e);
    }
    window.garagePalsEvents = events;
    window.garagePalsDone = { status: status };
  }

  // Easy touch: asked for by ?easy-touch=1 or 0, and kept in the page's storage for the visits
  // after (a scripted run neither reads nor keeps it). Another value changes nothing.
  var EASY_TOUCH_KEY = 'garagepals.easy-touch';
  function easyTouch() {
    var asked = params.get('easy-touch');
    var kept = null;
    try {
      kept = window.localStorage.getItem(EASY_TOUCH_KEY);
    } catch (e) { /* a page without storage: only the query counts */ }
    var on = !scriptMode && kept === '1';
    if (asked !== null && asked !== '1' && asked !== '0') {
      message('?easy-touch takes 1 (on) or 0 (off), not "' + asked.slice(0, 40) + '": easy touch stays ' +
              (on ? 'on.' : 'off.'));
      return on;
    }
    if (asked === null) return on;
    if (!scriptMode) {
      try {
        window.localStorage.setItem(EASY_TOUCH_KEY, asked);
      } catch (e) {
        message('This browser keeps no settings for the page: easy touch is ' + (asked === '1' ? 'on' : 'off') +
                ' for this visit only.');
      }
    }
    return asked === '1';
  }

  // The game's arguments from the query: passed as separate arguments, checked by the game.
  function gameArguments() {
    var args = ['--data', '/assets', '--save-dir', '/save/'];
    if (easyTouch()) args.push('--easy-touch');
    var passed = scriptMode ? ['frame', 'seed', 'until', 'start', 'car'] : ['seed', 'start', 'car', 'renderer'];
    if (scriptMode) args.unshift('--headless', '--script', '/run/script.txt', '--events', '/run/events.jsonl');
    if (scriptMode && params.has('frametimes')) args.push('--frame-times', '/run/frame_times.txt');
    passed.forEach(function (name) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    });
    window.garagePalsArguments = args.slice();  // for tests
    return args;
  }

  // ---- Loading ----

  // The pictures' density this device uses: the 2x set where WebGL draws and the screen, held in
  // landscape and filled, shows at least 1.5 device pixels a design unit (as the game's texture
  // cache decides); the 1x set otherwise, and for scripted runs, which draw one pixel a unit.
  var DESIGN_W = 1136, DESIGN_H = 640, DOUBLE_FROM = 1.5;
  var density = 1;

  function chooseDensity() {
    if (scriptMode || params.get('renderer') === 'software' || !webglWorks()) return 1;
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(screen.width || 0, screen.height || 0, innerWidth, innerHeight) * ratio;
    var h = Math.min(Math.max(screen.width || 0, screen.height || 0), Math.max(innerWidth, innerHeight)) * ratio;
    h = Math.max(h, Math.min(Math.min(screen.width || 0, screen.height || 0), Math.min(innerWidth, innerHeight)) * ratio);
    var perUnit = Math.min(w / DESIGN_W, h / DESIGN_H);
    return perUnit >= DOUBLE_FROM ? 2 : 1;
  }

  function webglWorks() {
    try {
      var probe = document.createElement('canvas');
      var gl = probe.getContext('webgl', { stencil: true }) || probe.getContext('experimental-webgl', { stencil: true });
      if (!gl) return false;
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  function showProgress(share) {
    var bar = document.getElementById('progress');
    var percent = Math.round(share * 100);
    bar.firstElementChild.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
  }

  // The packs this device needs; the 2x one, where it is missing, replaced by the 1x one.
  function loadPacks() {
    var core = GaragePalsLoader.get('garagepals.data');
    var pictures;
    if (density === 2) {
      pictures = GaragePalsLoader.get('garagepals-2x.data').catch(function (e) {
        console.warn('garagepals: ' + e);
        message('The sharp pictures for this screen could not be loaded: the game shows its usual ones.');
        density = 1;
        return GaragePalsLoader.get('garagepals-1x.data');
      });
    } else {
      pictures = GaragePalsLoader.get('garagepals-1x.data');
    }
    return Promise.all([
      core.then(function (b) { return { name: 'garagepals.data', bytes: b }; }),
      pictures.then(function (b) { return { name: density === 2 ? 'garagepals-2x.data' : 'garagepals-1x.data', bytes: b }; }),
    ]);
  }

  function start(scriptText) {
    density = chooseDensity();
    var names = ['garagepals.js', 'garagepals.wasm', 'garagepals.data', density === 2 ? 'garagepals-2x.data' : 'garagepals-1x.data'];
    GaragePalsLoader.expect(names);
    GaragePalsLoader.onProgress = showProgress;
    var packs = loadPacks();
    var program = GaragePalsLoader.get('garagepals.wasm', 'application/wasm');
    packs.catch(function (e) { failed('The game\'s pictures and sounds could not be loaded (' + e.message + ').'); });
    program.catch(function (e) { failed('The game\'s program could not be loaded (' + e.message + ').'); });

    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      instantiateWasm: function (imports, done) {
        program.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); }).then(function (r) {
          done(r.instance, r.module);
        }, function (e) {
          if (e && e.message) failed('The game\'s program could not start (' + e.message + ').');
        });
        return {};
      },
      preRun: [function () {
        var FS = Module.FS;
        FS.mkdirTree('/save');
        FS.mkdirTree('/run');
        FS.mkdirTree('/assets');
        if (scriptText !== null) FS.writeFile('/run/script.txt', scriptText);
        Module.addRunDependency('garagepals-storage');
        GaragePalsStorage.load(FS).then(function () { Module.removeRunDependency('garagepals-storage'); });
        Module.addRunDependency('garagepals-packs');
        packs.then(function (all) {
          all.forEach(function (p) { GaragePalsLoader.unpack(FS, p.bytes, p.name); });
          GaragePalsAudio.start();
          Module.removeRunDependency('garagepals-packs');
        });
      }],
      // Tests change the packed files here, once they are all in place and before the game reads any.
      onRuntimeInitialized: function () {
        if (typeof window.garagePalsBeforeStart === 'function') window.garagePalsBeforeStart(Module.FS);
      },
      print: function (text) { console.log(text); },
      // The game's errors (a missing picture, a save that failed) are shown too; its notes only
      // go to the console.
      printErr: function (text) {
        var error = /^garagepals: error: (.*)$/.exec(text);
        if (!error) {
          console.log(text);
          return;
        }
        console.error(text);
        // After a pack that arrived damaged (one message said so), its files are not named again.
        if (!scriptMode && !GaragePalsLoader.troubled()) message(error[1]);
      },
      onAbort: function (what) { message('The game stopped: ' + what); },
    };
    GaragePalsLoader.get('garagepals.js', 'text/javascript').then(function (bytes) {
      var code = document.createElement('script');
      code.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
      code.onerror = function () { failed('The game\'s program could not be loaded (garagepals.js).'); };
      document.body.appendChild(code);
    }, function () { /* told above */ });
  }

  function failed(text) {
    message(text);
    if (scriptMode && !window.garagePalsDone) window.garagePalsDone = { status: 1 };
  }

  window.addEventListener('error', function (e) {
    message('The game could not go on: ' + (e.message || e));
  });

  // ---- Offline play and updates ----

  // A new version installed by the service worker while an older one ran takes over here, at the
  // next start, before anything of the game is loaded: the page loads again under it.
  function takeWaitingUpdate() {
    if (!('serviceWorker' in navigator) || params.has('nosw')) return Promise.resolve(false);
    return navigator.serviceWorker.getRegistration().then(function (reg) {
      if (!reg || !reg.waiting || !navigator.serviceWorker.controller) return false;
      return new Promise(function (resolve) {
        navigator.serviceWorker.addEventListener('controllerchange', function () {
          location.reload();
          resolve(true);
        });
        reg.waiting.postMessage({ type: 'take-over' });
        setTimeout(function () { resolve(false); }, 3000);  // it did not: this version goes on
      });
    }).catch(function () { return false; });
  }

  function setUpOffline() {
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function (already) {
        if (!already) return navigator.storage.persist();
      }).catch(function () {});
    }
    if (params.has('nosw')) return;
    if (!('serviceWorker' in navigator)) {
      GaragePalsLoader.cannotKeep('no service worker in this browser');
      return;
    }
    // The page's own files are in the cache first, so the worker has nothing to fetch again.
    GaragePalsLoader.keepShell().then(function () {
      return navigator.serviceWorker.register('sw.js');
    }).catch(function (e) {
      GaragePalsLoader.cannotKeep(e);
    });
  }

  function boot() {
    if (location.protocol === 'file:') {
      document.getElementById('loading').hidden = true;
      message('Garage Pals runs from a web server, not from a file: in the build-web folder run ' +
              '"python3 -m http.server" and open http://localhost:8000/.');
      return;
    }
    takeWaitingUpdate().then(function (reloading) {
      if (reloading) return;
      setUpOffline();
      checkAway();
      if (!scriptMode && !liveMode) {
        start(null);
        return;
      }
      fetch(params.get('script')).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      }).then(start, function (e) {
        message('The script ' + params.get('script') + ' could not be read: ' + e.message);
        window.garagePalsDone = { status: 2 };
      });
    });
  }

  var page = {
    message: message,
    present: present,
    frameTime: frameTime,
    whenIdle: whenIdle,
    freshCanvas: freshCanvas,
    guardBack: guardBack,
    takeBackPresses: takeBackPresses,
    leave: leave,
    openLink: openLink,
    scriptFinished: scriptFinished,
    liveScript: function () { return liveMode; },
    liveSpeed: function () {
      var n = Number(params.get('speed') || 1);
      return n >= 1 && n <= 4 ? n : 1;
    },
    // The live script has ended: the heap's size then is the most it ever was (it only grows).
    liveDone: function (status) {
      window.garagePalsDone = { status: status, heapBytes: Module.HEAP8.buffer.byteLength };
    },
    density: function () { return density; },
    isAway: function () { return away; },
    // For tests: what the page holds of the screen and the link.
    state: function () {
      return { away: away, left: left, wakeLock: !!wakeLock, fullScreen: !!document.fullscreenElement,
               density: density, pendingLink: pendingLink ? pendingLink.url : null };
    },
  };
  setTimeout(boot, 0);
  return page;
})();
