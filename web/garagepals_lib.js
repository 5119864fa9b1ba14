// The game's calls into the page, linked into garagepals.js (emcc --js-library). Each forwards
// to the page's own scripts (page.js, audio.js, storage.js), which hold the browser-side state.
mergeInto(LibraryManager.library, {
  gp_web_present: function (rgba, width, height, outputW, outputH, boxX, boxY, boxW, boxH) {
    GaragePalsPage.present(HEAPU8, rgba, width, height, [outputW, outputH, boxX, boxY, boxW, boxH]);
  },
  gp_web_frame_time: function (ms) {
    GaragePalsPage.frameTime(ms);
  },
  gp_web_when_idle: function () {
    GaragePalsPage.whenIdle();
  },
  gp_web_fresh_canvas: function () {
    GaragePalsPage.freshCanvas();
  },
  gp_web_take_back_presses: function () {
    return GaragePalsPage.takeBackPresses();
  },
  gp_web_guard_back: function (on) {
    GaragePalsPage.guardBack(on !== 0);
  },
  gp_web_leave: function () {
    GaragePalsPage.leave();
  },
  gp_web_picture_density: function () {
    return GaragePalsPage.density();
  },
  gp_web_is_away: function () {
    return GaragePalsPage.isAway() ? 1 : 0;
  },
  gp_web_is_online: function () {
    return navigator.onLine ? 1 : 0;
  },
  gp_web_open_link: function (url) {
    return GaragePalsPage.openLink(UTF8ToString(url)) ? 1 : 0;
  },
  gp_web_script_finished: function (status) {
    GaragePalsPage.scriptFinished(status);
  },
  gp_web_live_script: function () {
    return GaragePalsPage.liveScript() ? 1 : 0;
  },
  gp_web_live_speed: function () {
    return GaragePalsPage.liveSpeed();
  },
  gp_web_live_done: function (status) {
    GaragePalsPage.liveDone(status);
  },

  gp_audio_play_effect: function (id, path, loop, pan, gain) {
    GaragePalsAudio.playEffect(id, UTF8ToString(path), loop !== 0, pan, gain);
  },
  gp_audio_stop_effect: function (id) {
    GaragePalsAudio.stopEffect(id);
  },
  gp_audio_stop_all_effects: function () {
    GaragePalsAudio.stopAllEffects();
  },
  gp_audio_set_effects_volume: function (volume) {
    GaragePalsAudio.setEffectsVolume(volume);
  },
  gp_audio_play_music: function (path, loop) {
    GaragePalsAudio.playMusic(UTF8ToString(path), loop !== 0);
  },
  gp_audio_stop_music: function () {
    GaragePalsAudio.stopMusic();
  },
  gp_audio_set_music_volume: function (volume) {
    GaragePalsAudio.setMusicVolume(volume);
  },

  // A whole file, just written into the page's file system, kept in the persistent store too.
  gp_store_put: function (path, bytes, size) {
    GaragePalsStorage.put(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size));
  },
  // A kept file renamed (to "" when it leaves the kept folder).
  gp_store_rename: function (from, to) {
    GaragePalsStorage.rename(UTF8ToString(from), UTF8ToString(to));
  },
});
