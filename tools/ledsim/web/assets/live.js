// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The board as it runs: ledsim pushes every change of every lamp (over a
// WebSocket, from the model's change stream); nothing here polls or can
// write to the board.
'use strict';

document.getElementById('title').textContent = pageData.panel.title;
document.title = `${pageData.panel.title} — ledsim run`;
const panel = new Panel(document.getElementById('panels'), pageData.panel, '');
const clock = document.getElementById('clock');
const state = document.getElementById('state');
let boardTime = 0;   // ms, as the last message said
let received = 0;    // changes received, for tests
let ended = false;

// On the machine's clock a change is drawn at its own time, a frame and a
// margin for the network behind the board, so that a blink shorter than
// ledsim's frame is drawn as long as it lasted. On a virtual clock time
// moves only when advanced: what came is drawn at once.
const PLAY_DELAY_MS = pageData.frameMs + 100;
const waiting = [];      // [lamp, colour, trigger, ms], in time order, not yet drawn
let boardSince = Infinity; // the page's time less the board's, the least seen

function playTime(now) {
  if (pageData.virtualClock) return boardTime;
  // Past the last message only as far as the next one is due, and at the
  // end to the board's last time.
  const bound = ended ? boardTime : boardTime + 2000;
  return Math.max(0, Math.min(now - boardSince - PLAY_DELAY_MS, bound));
}

function play(until) {
  let n = 0;
  for (; n < waiting.length && waiting[n][3] <= until; ++n) {
    const [i, colour, trigger, at] = waiting[n];
    panel.feed(i, colour, at);
    panel.setTrigger(i, trigger);
  }
  waiting.splice(0, n);
}

function onMessage(message) {
  const m = JSON.parse(message.data);
  boardTime = m.t;
  boardSince = Math.min(boardSince, performance.now() - m.t);
  if (m.end) {
    ended = true;
    state.textContent = 'run ended';
    return;
  }
  if (m.full) {
    // The whole state, in place of whatever was still to be drawn.
    waiting.length = 0;
    m.s.forEach(([colour, trigger], i) => {
      panel.feed(i, colour, m.t);
      panel.setTrigger(i, trigger);
    });
  }
  for (const change of m.c || []) {
    waiting.push(change);
    ++received;
  }
  state.textContent = '';
}

// A stream refused or dropped is opened again a second later, as often as
// it must: ledsim sends the whole state first, so only time is lost.
const RECONNECT_MS = 1000;

function follow() {
  const events = new WebSocket(`ws://${location.host}/events${location.search}`);
  events.onmessage = onMessage;
  events.onclose = () => {
    if (ended) return;
    state.textContent = 'reconnecting…';
    setTimeout(follow, RECONNECT_MS);
  };
}
follow();

const frameTimes = []; // the last second's frames, for the frame rate
function showTime(t) {
  const text = seconds(t);
  if (clock.textContent !== text) clock.textContent = text;
}

function draw(now) {
  frameTimes.push(now);
  while (frameTimes.length && frameTimes[0] < now - 1000) frameTimes.shift();
  const t = playTime(now);
  play(t);
  panel.frame(t);
  showTime(t);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);

// For a person's scripts and the browser tests: what the page has drawn.
window.ledsimPage = {
  time: () => boardTime,
  ended: () => ended,
  received: () => received,
  framesLastSecond: () => frameTimes.length,
  flashes: () => panel.flashes,
  colour: (name) => panel.shown[panel.index(name)],
  trigger: (name) => panel.triggers[panel.index(name)],
  drawn: (name) => panel.drawn[panel.index(name)].map(([, colour]) => colour),
  painted: (name) => panel.drawn[panel.index(name)].slice(),
  centre: (name) => panel.centre(name),
};
