// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The panel, for the live page and the playback page alike: the face with
// its lamps (face.js), the list of the lamps with their triggers, and the
// strips below (strips.js). Colours come mixed from ledsim (#rrggbb): the
// page never mixes channels itself.
'use strict';

const OFF = '#000000';
// A lamp's colours kept for the strip: those of its window, and at least
// this many before.
const HISTORY_MIN = 64;
const LIST_MS = 250; // how often the list's colours follow the lamps

function htmlElement(name, className, text) {
  const element = document.createElement(name);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

function seconds(ms) {
  return (ms / 1000).toFixed(3) + ' s';
}

// Lamps without a place are laid out in rows below the picture (or alone,
// in board order, as the terminal view lays them out).
function layOut(panel) {
  const placed = panel.lamps.filter((l) => l.x !== undefined);
  const box = panel.box ? panel.box.slice() : null;
  let left = 0, top = 0, width = 0, height = 0;
  if (box) {
    [left, top, width, height] = box;
  } else if (placed.length) {
    const xs = placed.map((l) => l.x), ys = placed.map((l) => l.y);
    const margin = Math.max(...placed.map((l) => l.size * 2));
    left = Math.min(...xs) - margin; top = Math.min(...ys) - margin;
    width = Math.max(...xs) - left + margin; height = Math.max(...ys) - top + margin;
  }
  const unplaced = panel.lamps.filter((l) => l.x === undefined);
  // Under a picture, rows as wide as it; alone, about twice as wide as high.
  const cell = 48, perRow = width > 0 ? Math.max(1, Math.floor(width / cell))
    : Math.max(8, Math.ceil(Math.sqrt(unplaced.length * 2)));
  unplaced.forEach((l, i) => {
    l.x = left + cell / 2 + (i % perRow) * cell;
    l.y = top + height + cell / 2 + Math.floor(i / perRow) * cell;
    l.size = 12; l.shape = 'round'; l.labelled = true;
  });
  if (unplaced.length) {
    width = Math.max(width, Math.min(unplaced.length, perRow) * cell);
    height += Math.ceil(unplaced.length / perRow) * cell;
  }
  return [left, top, width, height];
}

// The frames a lamp is drawn in: each colour it showed is drawn, even one
// that lasted less than a frame, and the latest follows a frame later.
class FrameHold {
  constructor() { this.waiting = []; }
  feed(colour) { this.waiting.push(colour); }
  // The colour to draw now, or null when nothing changed.
  next(shown) {
    if (!this.waiting.length) return null;
    const last = this.waiting[this.waiting.length - 1];
    const unseen = this.waiting.find((c, i) => i < this.waiting.length - 1 && c !== shown && c !== last);
    this.waiting = unseen === undefined ? [] : [last];
    return { colour: unseen === undefined ? last : unseen, flash: unseen !== undefined };
  }
  clear() { this.waiting = []; }
}

class Panel {
  // `data`: the panel as ledsim describes it; `caption`: above it, if any.
  constructor(parent, data, caption) {
    this.data = data;
    this.lamps = data.lamps.map((l) => Object.assign({}, l));
    this.byName = new Map(this.lamps.map((l, i) => [l.name, i]));
    this.shown = this.lamps.map(() => null);
    this.triggers = this.lamps.map(() => '');
    this.holds = this.lamps.map(() => new FrameHold());
    this.held = []; // the lamps with colours waiting to be drawn
    this.isHeld = new Uint8Array(this.lamps.length);
    this.history = this.lamps.map(() => []);
    this.flashes = 0; // colours drawn that lasted less than a frame
    this.drawn = this.lamps.map(() => []); // the last [ms, colour] drawn, for tests
    this.frameTime = 0; // the board's time the frame being drawn shows
    this.unlisted = new Set(); // lamps whose colour the list below does not show yet
    this.listedAt = -Infinity;
    const root = htmlElement('section', 'panel');
    if (caption) root.append(htmlElement('p', 'panel-caption', caption));
    const view = layOut(this.lamps.length ? { ...data, lamps: this.lamps } : data);
    this.face = new Face(root, this.lamps, view, data.picture, data.title || 'panel');
    // The title is written when it is to be shown, not at every change.
    this.face.canvas.addEventListener('mousemove', (e) => {
      const i = this.face.lampAt(e.clientX, e.clientY);
      this.face.canvas.title = i === undefined ? '' : this.describe(i);
    });
    // The lamps as text: their names and triggers, for a reader as for a
    // screen reader.
    this.list = htmlElement('ul', 'lamp-list');
    this.items = this.lamps.map((l) => {
      const item = htmlElement('li');
      item.append(htmlElement('span', 'swatch'), htmlElement('span', 'name', l.name),
        htmlElement('span', 'trigger'));
      this.list.append(item);
      return item;
    });
    root.append(this.list);
    this.strips = new Strips(this.lamps.map((l) => l.name), this.history);
    root.append(this.strips.element);
    parent.append(root);
    this.lamps.forEach((_, i) => this.paint(i, OFF));
    this.face.resize();
    this.redraw(0);
  }

  index(name) { return this.byName.get(name); }

  paint(i, colour) {
    this.face.set(i, colour);
    this.unlisted.add(i);
    this.shown[i] = colour;
    const drawn = this.drawn[i];
    drawn.push([this.frameTime, colour]);
    if (drawn.length > 64) drawn.shift();
  }

  // The list follows the lamps a few times a second: its swatches are
  // restyled, which costs more than the lamps themselves.
  listColours(force) {
    const now = performance.now();
    if (!force && now - this.listedAt < LIST_MS) return;
    this.listedAt = now;
    for (const i of this.unlisted) this.items[i].firstChild.style.background = this.shown[i];
    this.unlisted.clear();
  }

  describe(i) {
    const trigger = this.triggers[i];
    return `${this.lamps[i].name}: ${this.shown[i]}${trigger ? ' (' + trigger + ')' : ''}`;
  }

  setTrigger(i, trigger) {
    if (this.triggers[i] === trigger) return;
    this.triggers[i] = trigger;
    this.items[i].lastChild.textContent = trigger;
  }

  // A colour the lamp showed from `at` ms on, to be drawn in the frames to
  // come.
  feed(i, colour, at) {
    this.holds[i].feed(colour);
    this.hold(i);
    const h = this.history[i];
    h.push([at, colour]);
    // Cut by halves once the older half is out of the strips' window (cut by
    // one, every change moved them all): at most twice the window's changes.
    const half = h.length >> 1;
    if (half >= HISTORY_MIN && h[half][0] < at - STRIP_MS) h.splice(0, half);
  }

  // Shows, at once, what the lamp shows: a jump, not a change seen live
  // (drawn by redraw).
  set(i, colour) {
    this.holds[i].clear();
    if (this.shown[i] !== colour) this.paint(i, colour);
  }

  hold(i) {
    if (this.isHeld[i]) return;
    this.isHeld[i] = 1;
    this.held.push(i);
  }

  setHistory(i, history) { this.history[i] = history; }

  // One frame: the lamps that changed, the list now and then, the strips'
  // newest slice.
  frame(now) {
    this.frameTime = now;
    const held = this.held;
    this.held = [];
    for (const i of held) {
      this.isHeld[i] = 0;
      const next = this.holds[i].next(this.shown[i]);
      if (!next) continue;
      if (next.flash) {
        ++this.flashes;
        this.hold(i); // the colour it ended on, a frame later
      }
      this.paint(i, next.colour);
    }
    this.face.draw();
    this.listColours();
    this.strips.draw(now);
  }

  // Draws the panel whole, as it is at `now` (after a jump).
  redraw(now) {
    this.face.draw();
    this.listColours(true);
    this.strips.redraw(now);
  }

  // The lamp's centre on the screen, in CSS pixels of the viewport.
  centre(name) { return this.face.centre(this.index(name)); }
}

const pageData = JSON.parse(document.getElementById('ledsim-data').textContent);
