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

function showTime() {
  const text = seconds(boardTime);
  if (clock.textContent !== text) clock.textContent = text;
}

const events = new WebSocket(`ws://${location.host}/events${location.search}`);
events.onmessage = (message) => {
  const m = JSON.parse(message.data);
  boardTime = m.t;
  if (m.end) {
    ended = true;
    state.textContent = 'run ended';
    return;
  }
  if (m.full) {
    m.s.forEach(([colour, trigger], i) => {
      panel.feed(i, colour, m.t);
      panel.setTrigger(i, trigger);
    });
  }
  for (const [i, colour, trigger, at] of m.c || []) {
    panel.feed(i, colour, at);
    panel.setTrigger(i, trigger);
    ++received;
  }
  state.textContent = '';
};
events.onclose = () => {
  if (!ended) state.textContent = 'disconnected';
};

const frameTimes = []; // the last second's frames, for the frame rate

function draw(now) {
  frameTimes.push(now);
  while (frameTimes.length && frameTimes[0] < now - 1000) frameTimes.shift();
  panel.frame(boardTime);
  showTime();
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
  drawn: (name) => panel.drawn[panel.index(name)].slice(),
  centre: (name) => panel.centre(name),
};
