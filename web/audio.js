// The game's sound through Web Audio. The game (engine/media/web_audio.cpp) calls in with effect
// ids it chose itself; files are read from the page's file system and decoded once each.
//
// Browsers start sound only after a touch, a click or a key on the page: until the first one,
// the music and the looping effects asked for are remembered and start then; one-shot effects
// of that time are let go. The music loops through AudioBufferSourceNode.loop between its first
// and last sounding sample (an MP3 carries a few milliseconds of silence at each end), so the
// loop has no gap. A browser that gives no audio context gets one message and the game plays on
// silent.
var GaragePalsAudio = (function () {
  'use strict';
  var ctx = null;
  var refused = false;
  var effectsOut = null;
  var musicOut = null;
  var effectsVolume = 1;
  var musicVolume = 1;
  var buffers = {};   // path -> Promise of an AudioBuffer, or of null when it does not decode
  var effects = {};   // id -> { path, loop, pan, gain, source, stopped }
  var music = null;   // { path, loop, source }
  var SILENCE = 1 / 4096;            // below this a sample counts as the files' silent padding
  var MAX_PADDING_SECONDS = 0.08;    // MP3 encoders pad at most about 50 ms at either end

  function fs() { return Module.FS; }

  function unlock() {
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
    if (ctx.resume) ctx.resume().catch(function () {});
    Object.keys(effects).forEach(function (id) {
      var e = effects[id];
      if (e.loop && !e.stopped) startEffect(Number(id), e);
      else delete effects[id];
    });
    if (music) startMusic(music);
    decodeAll();
  }

  ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  });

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
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        ctx.decodeAudioData(copy, resolve, function () {
          console.error('garagepals: the sound ' + path + ' does not decode; it stays silent');
          resolve(null);
        });
      });
    }
    return buffers[path];
  }

  // Every sound of the game is decoded once sound is allowed, so none starts late.
  function decodeAll() {
    var dir = '/assets';
    var names;
    try {
      names = fs().readdir(dir);
    } catch (e) {
      return;
    }
    names.forEach(function (name) {
      if (/\.mp3$/i.test(name)) bufferFor(dir + '/' + name);
    });
  }

  function startEffect(id, e) {
    bufferFor(e.path).then(function (buffer) {
      if (!buffer || e.stopped || effects[id] !== e) return;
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
    var e = { path: path, loop: loop, pan: pan, gain: gain, source: null, stopped: false };
    effects[id] = e;
    if (ctx) startEffect(id, e);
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
    bufferFor(m.path).then(function (buffer) {
      if (!buffer || music !== m || m.source) return;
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
    music = { path: path, loop: loop, source: null };
    if (ctx) startMusic(music);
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

  // A hidden tab lets the sound device rest (the game turns its volumes down itself as well).
  document.addEventListener('visibilitychange', function () {
    if (!ctx) return;
    if (document.hidden) ctx.suspend().catch(function () {});
    else ctx.resume().catch(function () {});
  });

  return {
    playEffect: playEffect,
    stopEffect: stopEffect,
    stopAllEffects: stopAllEffects,
    setEffectsVolume: setEffectsVolume,
    playMusic: playMusic,
    stopMusic: stopMusic,
    setMusicVolume: setMusicVolume,
    // For tests and the benchmark page.
    state: function () {
      return {
        context: ctx ? ctx.state : (refused ? 'refused' : 'waiting'),
        music: music ? music.path : null,
        musicVolume: musicVolume,
        effectsVolume: effectsVolume,
        effects: Object.keys(effects).length,
      };
    },
  };
})();
