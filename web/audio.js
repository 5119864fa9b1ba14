// The game's sound through Web Audio. The game (engine/media/web_audio.cpp) calls in with effect
// ids it chose itself; files are read from the page's file system and decoded once each.
//
// The audio context is made when the game starts, and browsers keep it silent until the user's
// first act on the page (a touch lifted, a click, a key): the page then calls resume(), which
// does nothing else, so the first tap stays quick. The sounds are decoded ahead, one at a time,
// once the game shows its first frame, never inside a touch. Until the context runs, the music
// and the looping effects asked for are remembered and start then, and so do one-shot effects
// asked for within the last half second (the tap's own sound); older one-shots are let go. The
// music loops through AudioBufferSourceNode.loop between its first and last sounding sample (an
// MP3 carries a few milliseconds of silence at each end), so the loop has no gap: the browser's
// half of the loop point, beside the desktop's (engine/media/audio.h names both). A browser that
// gives no audio context gets one message and the game plays on silent.
var GaragePalsAudio = (function () {
  'use strict';
  var ctx = null;
  var refused = false;
  var away = false;
  var stopped = false;  // the child left: nothing more sounds
  var effectsOut = null;
  var musicOut = null;
  var effectsVolume = 1;
  var musicVolume = 1;
  var buffers = {};   // path -> Promise of an AudioBuffer, or of null when it does not decode
  var effects = {};   // id -> { path, loop, pan, gain, asked, source, stopped }
  var music = null;   // { path, loop, source }
  var SILENCE = 1 / 4096;            // below this a sample counts as the files' silent padding
  var MAX_PADDING_SECONDS = 0.08;    // MP3 encoders pad at most about 50 ms at either end
  var ONE_SHOT_KEPT_MS = 500;        // a one-shot asked for before the sound ran still plays this late
  var DECODE_GAP_MS = 40;            // between two sounds decoded ahead

  function fs() { return Module.FS; }
  function running() { return ctx && ctx.state === 'running' && !away && !stopped; }

  // The context, made once the game's files are in place (silent until the first tap).
  function start() {
    if (ctx || refused) return;
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) throw new Error('no Web Audio in this browser');
      ctx = new Context();
    } catch (e) {
      refused = true;
      GaragePalsPage.message('This browser gives the game no sound (' + e.message + '): it plays on silent.');
      return;
    }
    effectsOut = ctx.createGain();
    effectsOut.gain.value = effectsVolume;
    effectsOut.connect(ctx.destination);
    musicOut = ctx.createGain();
    musicOut.gain.value = musicVolume;
    musicOut.connect(ctx.destination);
    ctx.onstatechange = function () { if (running()) startWaiting(); };
    if (ctx.state === 'running') startWaiting();
  }

  // The user's act: the context may run now. Nothing is decoded or read here.
  function resume() {
    if (!ctx || away || stopped || ctx.state === 'running') return;
    if (ctx.resume) ctx.resume().catch(function () {});
  }

  // What was asked for while the context could not sound.
  function startWaiting() {
    var now = performance.now();
    Object.keys(effects).forEach(function (id) {
      var e = effects[id];
      if (e.source || e.starting) return;
      if (e.loop || now - e.asked <= ONE_SHOT_KEPT_MS) startEffect(Number(id), e);
      else delete effects[id];
    });
    if (music && !music.source) startMusic(music);
  }

  function bufferFor(path) {
    if (!buffers[path]) {
      buffers[path] = new Promise(function (resolve) {
        var bytes;
        try {
          bytes = fs().readFile(path);
        } catch (e) {
          resolve(null);  // the game has already named the missing file
          return;
        }
        // readFile gives a copy of its own, which the decoder may take.
        var whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer
          : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        var done = function (b) { resolve(b); };
        var bad = function () {
          console.error('garagepals: the sound ' + path + ' does not decode; it stays silent');
          resolve(null);
        };
        var p = ctx.decodeAudioData(whole, done, bad);
        if (p && p.catch) p.catch(function () {});
      });
    }
    return buffers[path];
  }

  // Every sound of the game decoded ahead, one at a time, so none starts late and no frame or tap
  // pays for them all at once.
  function decodeAll() {
    if (!ctx) return;
    var names;
    try {
      names = fs().readdir('/assets').filter(function (n) { return /\.mp3$/i.test(n); }).sort();
    } catch (e) {
      return;
    }
    var i = 0;
    function next() {
      if (i >= names.length) return;
      bufferFor('/assets/' + names[i++]).then(function () { setTimeout(next, DECODE_GAP_MS); });
    }
    next();
  }

  function startEffect(id, e) {
    e.starting = true;
    bufferFor(e.path).then(function (buffer) {
      e.starting = false;
      if (!buffer || e.stopped || effects[id] !== e || !running()) return;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = e.loop;
      var gain = ctx.createGain();
      gain.gain.value = e.gain;
      var node = source.connect(gain);
      if (ctx.createStereoPanner && e.pan !== 0) {
        var panner = ctx.createStereoPanner();
        panner.pan.value = e.pan;
        node.connect(panner);
        node = panner;
      }
      node.connect(effectsOut);
      source.onended = function () {
        if (effects[id] === e) delete effects[id];
      };
      e.source = source;
      source.start();
    });
  }

  function playEffect(id, path, loop, pan, gain) {
    if (stopped) return;
    var e = { path: path, loop: loop, pan: pan, gain: gain, asked: performance.now(), source: null, stopped: false };
    effects[id] = e;
    if (running()) startEffect(id, e);
  }

  function stopEffect(id) {
    var e = effects[id];
    if (!e) return;
    e.stopped = true;
    delete effects[id];
    if (e.source) {
      try { e.source.stop(); } catch (err) { /* already ended */ }
    }
  }

  function stopAllEffects() {
    Object.keys(effects).forEach(function (id) { stopEffect(Number(id)); });
  }

  // The first and last sounding samples of a buffer, within the padding an encoder adds.
  function soundingSpan(buffer) {
    var limit = Math.min(buffer.length, Math.round(MAX_PADDING_SECONDS * buffer.sampleRate));
    var first = limit, last = buffer.length - 1 - limit;
    for (var c = 0; c < buffer.numberOfChannels; ++c) {
      var data = buffer.getChannelData(c);
      var i = 0;
      while (i < first && Math.abs(data[i]) < SILENCE) ++i;
      first = Math.min(first, i);
      var j = buffer.length - 1;
      while (j > last && Math.abs(data[j]) < SILENCE) --j;
      last = Math.max(last, j);
    }
    if (last <= first) return { start: 0, end: buffer.duration };
    return { start: first / buffer.sampleRate, end: (last + 1) / buffer.sampleRate };
  }

  function startMusic(m) {
    if (m.starting) return;
    m.starting = true;
    bufferFor(m.path).then(function (buffer) {
      m.starting = false;
      if (!buffer || music !== m || m.source || !running()) return;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      var offset = 0;
      if (m.loop) {
        var span = soundingSpan(buffer);
        source.loop = true;
        source.loopStart = span.start;
        source.loopEnd = span.end;
        offset = span.start;
      }
      source.connect(musicOut);
      m.source = source;
      source.start(0, offset);
    });
  }

  function playMusic(path, loop) {
    stopMusic();
    if (stopped) return;
    music = { path: path, loop: loop, source: null };
    if (running()) startMusic(music);
  }

  function stopMusic() {
    if (!music) return;
    if (music.source) {
      try { music.source.stop(); } catch (err) { /* already ended */ }
    }
    music = null;
  }

  function setEffectsVolume(v) {
    effectsVolume = v;
    if (effectsOut) effectsOut.gain.value = v;
  }

  function setMusicVolume(v) {
    musicVolume = v;
    if (musicOut) musicOut.gain.value = v;
  }

  // Hidden or turned upright: the sound device rests (the game turns its volumes down itself as
  // well); back, it sounds again where the user has let it.
  function setAway(on) {
    away = on;
    if (!ctx) return;
    if (on) ctx.suspend().catch(function () {});
    else if (!stopped && (!navigator.userActivation || navigator.userActivation.hasBeenActive)) ctx.resume().catch(function () {});
  }

  // The child left the game: the music and every effect stop, and the context rests.
  function stopAll() {
    stopped = true;
    stopAllEffects();
    stopMusic();
    if (ctx) ctx.suspend().catch(function () {});
  }

  return {
    start: start,
    resume: resume,
    decodeAll: decodeAll,
    playEffect: playEffect,
    stopEffect: stopEffect,
    stopAllEffects: stopAllEffects,
    setEffectsVolume: setEffectsVolume,
    playMusic: playMusic,
    stopMusic: stopMusic,
    setMusicVolume: setMusicVolume,
    setAway: setAway,
    stopAll: stopAll,
    // For tests and the benchmark page.
    state: function () {
      return {
        context: ctx ? ctx.state : (refused ? 'refused' : 'waiting'),
        music: music ? music.path : null,
        musicPlaying: !!(music && music.source) && running(),
        musicVolume: musicVolume,
        effectsVolume: effectsVolume,
        effects: Object.keys(effects).length,
        decoded: Object.keys(buffers).length,
      };
    },
  };
})();
