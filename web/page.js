// The page around the game: starts it (or a scripted run), shows its frames on the canvas,
// catches the browser's back gesture, shows the page's few messages, and asks for landscape.
//
// Query parameters:
//   ?script=URL   play the headless runner's script from URL instead of the game; the runner's
//                 event log becomes window.garagePalsEvents (its JSON objects, in order) and
//                 window.garagePalsDone = { status } when the run ends
//   &frame=WxH &seed=N &until=S &start=NAME &car=N   as for the headless runner
//   &frametimes=1 every frame drawn and timed (/run/frame_times.txt, as --frame-times writes it):
//                 the benchmark page (bench/web_frame_times.py reads it beside the native run's)
//   ?start=NAME &car=N &seed=N                       for the game as well
//   ?renderer=software                               never WebGL (the default: WebGL where it works)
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
  var scriptMode = params.has('script');

  window.garagePalsEvents = [];
  window.garagePalsMessages = [];

  // One short message for the grown-up, each text once, at the foot of the page.
  function message(text) {
    if (shown[text]) return;
    shown[text] = true;
    window.garagePalsMessages.push(text);
    console.warn('garagepals: ' + text);
    var box = document.getElementById('messages');
    var line = document.createElement('div');
    line.className = 'message';
    line.textContent = text;
    line.addEventListener('click', function () { line.remove(); });
    box.appendChild(line);
    setTimeout(function () { line.remove(); }, 12000);
  }

  // A frame is up: drawn by WebGL (pointer 0), or a software picture of width x height at
  // pointer in the program's memory, which goes onto the canvas here.
  function present(heap, pointer, width, height) {
    if (pointer) presentPicture(heap, pointer, width, height);
    if (window.garagePalsFirstFrameMs === undefined) {
      window.garagePalsFirstFrameMs = performance.now();
      document.getElementById('loading').hidden = true;
    }
  }

  function presentPicture(heap, pointer, width, height) {
    if (!context) context = canvas.getContext('2d', { alpha: false });
    if (frameCanvas.width !== width || frameCanvas.height !== height) {
      frameCanvas.width = width;
      frameCanvas.height = height;
    }
    var pixels = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
    frameContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    // The canvas at the device's own pixels, the picture letterboxed into it.
    var ratio = window.devicePixelRatio || 1;
    var cw = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var ch = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== cw) canvas.width = cw;
    if (canvas.height !== ch) canvas.height = ch;
    var k = Math.min(cw / width, ch / height);
    var dw = Math.round(width * k), dh = Math.round(height * k);
    context.fillStyle = '#000';
    context.fillRect(0, 0, cw, ch);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(frameCanvas, (cw - dw) >> 1, (ch - dh) >> 1, dw, dh);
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
  // How long each animation frame's game step and drawing took (ms), for the benchmark.
  window.garagePalsFrameTimes = [];
  function frameTime(ms) {
    var times = window.garagePalsFrameTimes;
    if (times.length < 100000) times.push(ms);
  }

  function takeBackPresses() {
    var n = backPresses;
    backPresses = 0;
    return n;
  }

  // The child chose to leave: back to the page before the game, or a goodbye picture.
  function leave() {
    guarded = false;
    if (history.length > 2 && document.referrer) {
      history.go(-2);
      return;
    }
    document.getElementById('goodbye').hidden = false;
  }

  function openLink(url) {
    if (!/^https?:\/\//i.test(url)) return false;
    try {
      // With noopener the browser hands back no window, whether or not it opened one.
      window.open(url, '_blank', 'noopener,noreferrer');
      return true;
    } catch (e) {
      return false;
    }
  }

  // Landscape, and the whole screen on a touch device, where the browser allows it.
  var askedLandscape = false;
  function askLandscape() {
    if (askedLandscape) return;
    askedLandscape = true;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    };
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (coarse && document.documentElement.requestFullscreen && !document.fullscreenElement) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(lock, lock);
    } else {
      lock();
    }
  }
  window.addEventListener('pointerdown', askLandscape, { capture: true, passive: true });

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

  // The game's arguments from the query: passed as separate arguments, checked by the game.
  function gameArguments() {
    var args = ['--data', '/assets', '--save-dir', '/save/'];
    var passed = scriptMode ? ['frame', 'seed', 'until', 'start', 'car'] : ['seed', 'start', 'car', 'renderer'];
    if (scriptMode) args.unshift('--headless', '--script', '/run/script.txt', '--events', '/run/events.jsonl');
    if (scriptMode && params.has('frametimes')) args.push('--frame-times', '/run/frame_times.txt');
    passed.forEach(function (name) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    });
    return args;
  }

  function start(scriptText) {
    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      preRun: [function () {
        var FS = Module.FS;
        FS.mkdirTree('/save');
        FS.mkdirTree('/run');
        if (scriptText !== null) FS.writeFile('/run/script.txt', scriptText);
        Module.addRunDependency('garagepals-storage');
        GaragePalsStorage.load(FS).then(function () { Module.removeRunDependency('garagepals-storage'); });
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
        if (!scriptMode) message(error[1]);
      },
      onAbort: function (what) { message('The game stopped: ' + what); },
    };
    var program = document.createElement('script');
    program.src = 'garagepals.js';
    program.onerror = function () { message('The game\'s program could not be loaded (garagepals.js).'); };
    document.body.appendChild(program);
  }

  window.addEventListener('error', function (e) {
    message('The game could not go on: ' + (e.message || e));
  });

  function boot() {
    if (location.protocol === 'file:') {
      document.getElementById('loading').hidden = true;
      message('Garage Pals runs from a web server, not from a file: in the build-web folder run ' +
              '"python3 -m http.server" and open http://localhost:8000/.');
      return;
    }
    if ('serviceWorker' in navigator && !params.has('nosw')) {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('garagepals: no offline play: ' + e);
      });
    }
    if (!scriptMode) {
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
  }

  var page = {
    message: message,
    present: present,
    frameTime: frameTime,
    freshCanvas: freshCanvas,
    guardBack: guardBack,
    takeBackPresses: takeBackPresses,
    leave: leave,
    openLink: openLink,
    scriptFinished: scriptFinished,
  };
  setTimeout(boot, 0);
  return page;
})();
