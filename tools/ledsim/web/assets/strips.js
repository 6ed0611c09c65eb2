// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The strips below the panel: the last seconds of each lamp, a row a lamp
// in board order, the latest time at the right edge. Only the rows in view
// are drawn, so that a frame costs the rows a person sees, not the board's.
'use strict';

// How far back the strips reach, in milliseconds.
const STRIP_MS = 10000;
const STRIP_WIDTH = 600; // pixels of the strips' window
const STRIPS_NAMED_MAX = 64; // more lamps have thin rows and no names
const STRIP_VIEW_MAX = 440; // pixels high; more rows scroll

class Strips {
  // `history[i]`: lamp i's [time, colour] entries, in time order.
  constructor(names, history) {
    this.history = history;
    const named = names.length <= STRIPS_NAMED_MAX;
    this.rowHeight = named ? 10 : 3;
    this.pitch = this.rowHeight + 1;
    const total = names.length * this.pitch;
    const viewHeight = Math.min(total, STRIP_VIEW_MAX);
    this.element = htmlElement('div', 'strips');
    this.element.title = `the last ${STRIP_MS / 1000} s of each lamp, in board order`;
    if (named) {
      const list = htmlElement('div', 'strip-names');
      for (const name of names) list.append(htmlElement('div', '', name));
      this.element.append(list);
    }
    // A window that stays in view while its rows scroll past under it.
    this.view = htmlElement('div', 'strip');
    this.view.style.height = `${viewHeight}px`;
    const pane = htmlElement('div', 'strip-window');
    pane.style.height = `${viewHeight}px`;
    // The canvas is a ring twice the window's width, each column drawn at
    // x and x + STRIP_WIDTH, and slides under its window by a transform: a
    // frame draws the newest slice and moves nothing.
    const canvas = htmlElement('canvas');
    canvas.width = 2 * STRIP_WIDTH;
    canvas.height = Math.ceil(viewHeight / this.pitch + 1) * this.pitch;
    canvas.style.height = `${canvas.height}px`;
    pane.append(canvas);
    const below = htmlElement('div');
    below.style.height = `${total - viewHeight}px`;
    this.view.append(pane, below);
    this.element.append(this.view);
    this.context = canvas.getContext('2d', { alpha: false });
    this.rows = names.length;
    this.first = 0; // the row at the canvas's top
    this.time = null; // the board's time at the canvas's right edge
    this.view.addEventListener('scroll', () => this.scrolled(), { passive: true });
  }

  scrolled() {
    if (this.time === null) return;
    const first = Math.floor(this.view.scrollTop / this.pitch);
    if (first !== this.first) {
      this.first = first;
      this.redraw(this.time);
    } else {
      this.slide();
    }
  }

  // Fills the ring's rows from y, `height` high, from `from` to `to` ms.
  fillSpan(y, height, from, to, colour) {
    const scale = STRIP_WIDTH / STRIP_MS;
    const x = ((from * scale) % STRIP_WIDTH + STRIP_WIDTH) % STRIP_WIDTH;
    const width = Math.max(1, (to - from) * scale);
    const c = this.context;
    c.fillStyle = colour;
    c.fillRect(x, y, width, height);
    c.fillRect(x + STRIP_WIDTH, y, width, height);
    if (x + width > STRIP_WIDTH) c.fillRect(x - STRIP_WIDTH, y, width, height);
  }

  // Fills lamp i's row from `from` to `to` ms with what it showed then.
  fillRow(i, from, to) {
    const h = this.history[i], y = (i - this.first) * this.pitch;
    let low = 0, high = h.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (h[middle][0] <= from) low = middle; else high = middle - 1;
    }
    for (let k = low; k < h.length && h[k][0] < to; ++k) {
      const start = Math.max(h[k][0], from);
      const end = k + 1 < h.length ? Math.min(h[k + 1][0], to) : to;
      this.fillSpan(y, this.rowHeight, start, end, h[k][1]);
    }
  }

  // Moves the strips on to `now`: only the new slice of the rows in view
  // is drawn; a jump back or across the whole window draws all of it anew.
  draw(now) {
    const msPerPixel = STRIP_MS / STRIP_WIDTH;
    const c = this.context.canvas;
    let from = this.time;
    if (from === null || now < from || now - from >= STRIP_MS) {
      this.context.fillStyle = OFF;
      this.context.fillRect(0, 0, c.width, c.height);
      from = now - STRIP_MS;
    } else {
      const dx = Math.floor((now - from) / msPerPixel);
      if (dx < 1) return;
      now = from + dx * msPerPixel;
      this.fillSpan(0, c.height, from, now, OFF);
    }
    const last = Math.min(this.rows, this.first + c.height / this.pitch);
    for (let i = this.first; i < last; ++i)
      if (this.history[i].length) this.fillRow(i, from, now);
    this.time = now;
    this.slide();
  }

  // The ring under its window: its newest column at the right edge, its
  // first row at the top.
  slide() {
    const left = ((this.time / (STRIP_MS / STRIP_WIDTH)) % STRIP_WIDTH + STRIP_WIDTH) % STRIP_WIDTH;
    const below = this.view.scrollTop - this.first * this.pitch;
    this.context.canvas.style.transform = `translate(${(-50 * left) / STRIP_WIDTH}%, ${-below}px)`;
  }

  // Draws the strips whole, as they are at `now` (after a jump).
  redraw(now) {
    this.time = null;
    this.draw(now);
  }
}
