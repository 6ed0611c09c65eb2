// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The device's face with its lamps, for the live page and the playback
// page alike. Colours come mixed from ledsim (#rrggbb): the page never mixes
// channels itself.
'use strict';

const SVG_NS = 'http://www.w3.org/2000/svg';
const OFF = '#000000';
// How far back the strips below the panel reach, in milliseconds.
const STRIP_MS = 10000;
// A lamp's colours kept for the strip: at least this many, at most twice.
const HISTORY_MAX = 4096;
const STRIP_WIDTH = 600; // pixels of the strips' canvas
const GLOW_LAMPS_MAX = 64;
const LIST_MS = 250; // how often the list's colours follow the lamps

function svgElement(name, attributes) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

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
    this.history = this.lamps.map(() => []);
    this.flashes = 0; // colours drawn that lasted less than a frame
    this.drawn = this.lamps.map(() => []); // the last colours drawn, for tests
    this.unlisted = new Set(); // lamps whose colour the list below does not show yet
    this.listedAt = -Infinity;
    const root = htmlElement('section', 'panel');
    if (caption) root.append(htmlElement('p', 'panel-caption', caption));
    const [left, top, width, height] = layOut(this.lamps.length ? { ...data, lamps: this.lamps } : data);
    this.svg = svgElement('svg', { class: this.lamps.length > GLOW_LAMPS_MAX ? 'face many' : 'face', viewBox: `${left} ${top} ${width} ${height}`,
      role: 'img', 'aria-label': data.title || 'panel' });
    const defs = svgElement('defs', {});
    const glow = svgElement('filter', { id: 'glow', x: '-100%', y: '-100%', width: '300%', height: '300%' });
    glow.append(svgElement('feGaussianBlur', { stdDeviation: '2' }));
    defs.append(glow);
    this.svg.append(defs);
    if (data.picture)
      this.svg.append(svgElement('image', { href: data.picture, x: data.box[0], y: data.box[1],
        width: data.box[2], height: data.box[3] }));
    this.bodies = this.lamps.map((l) => this.drawLamp(l));
    root.append(this.svg);
    this.list = htmlElement('ul', 'lamp-list');
    this.items = this.lamps.map((l) => {
      const item = htmlElement('li');
      item.append(htmlElement('span', 'swatch'), htmlElement('span', 'name', l.name),
        htmlElement('span', 'trigger'));
      this.list.append(item);
      return item;
    });
    root.append(this.list);
    root.append(this.makeStrips());
    parent.append(root);
    this.lamps.forEach((_, i) => this.paint(i, OFF));
    this.redrawStrips(0);
  }

  drawLamp(l) {
    const group = svgElement('g', { class: 'lamp', 'data-lamp': l.name });
    const s = l.size;
    const shape = (grow, attributes) => l.shape === 'round'
      ? svgElement('circle', { cx: l.x, cy: l.y, r: s / 2 + grow, ...attributes })
      : svgElement('rect', { x: l.x - (l.shape === 'bar' ? 1.5 * s : s / 2) - grow, y: l.y - s / 2 - grow,
        width: (l.shape === 'bar' ? 3 * s : s) + 2 * grow, height: s + 2 * grow,
        rx: l.shape === 'bar' ? s / 2 : s / 8, ...attributes });
    // A glow costs its repaint: a board of many lamps has none, and its
    // lamps change their fill alone.
    const glowing = this.lamps.length <= GLOW_LAMPS_MAX;
    const halo = glowing ? shape(s / 3, { class: 'halo', filter: 'url(#glow)', opacity: '0' }) : null;
    const body = shape(0, { 'stroke-width': Math.max(0.6, s / 10) });
    const title = svgElement('title', {});
    if (halo) group.append(halo);
    group.append(body, title);
    // The title is written when it is to be shown, not at every change.
    group.addEventListener('mouseenter', () => this.describe(this.index(l.name)));
    if (l.labelled) {
      const label = svgElement('text', { class: 'lamp-label', x: l.x, y: l.y + s / 2 + 10 });
      label.textContent = l.name;
      group.append(label);
    }
    this.svg.append(group);
    return { halo, body, title };
  }

  index(name) { return this.byName.get(name); }

  paint(i, colour) {
    const { halo, body } = this.bodies[i];
    const off = colour === OFF;
    if (off !== (this.shown[i] === OFF)) {
      body.setAttribute('class', off ? 'lamp-off' : 'lamp-on');
      if (halo) halo.setAttribute('opacity', off ? '0' : '0.8');
    }
    if (!off) {
      body.setAttribute('fill', colour);
      if (halo) halo.setAttribute('fill', colour);
    }
    this.unlisted.add(i);
    this.shown[i] = colour;
    const drawn = this.drawn[i];
    drawn.push(colour);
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
    this.bodies[i].title.textContent =
      `${this.lamps[i].name}: ${this.shown[i]}${trigger ? ' (' + trigger + ')' : ''}`;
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
    const h = this.history[i];
    h.push([at, colour]);
    // Cut by halves: cut by one, every change past the bound moved them all.
    if (h.length > 2 * HISTORY_MAX) h.splice(0, h.length - HISTORY_MAX);
  }

  // Draws, at once, what the lamp shows: a jump, not a change seen live.
  set(i, colour) {
    this.holds[i].clear();
    if (this.shown[i] !== colour) this.paint(i, colour);
    this.listColours(true);
  }

  setHistory(i, history) { this.history[i] = history; }

  frame(now) {
    for (let i = 0; i < this.lamps.length; ++i) {
      const next = this.holds[i].next(this.shown[i]);
      if (!next) continue;
      if (next.flash) ++this.flashes;
      this.paint(i, next.colour);
    }
    this.listColours();
    this.drawStrips(now);
  }

  // One canvas, a row a lamp, the latest time at its right edge. The
  // canvas is a ring twice the window's width, each column drawn at x and
  // x + STRIP_WIDTH, and slides under its window by a transform: a frame
  // draws the newest slice and moves nothing.
  makeStrips() {
    const box = htmlElement('div', 'strips');
    this.rowHeight = this.lamps.length <= 64 ? 10 : 3;
    const view = htmlElement('div', 'strip');
    const canvas = htmlElement('canvas');
    canvas.width = 2 * STRIP_WIDTH;
    canvas.height = this.lamps.length * (this.rowHeight + 1);
    view.style.height = `${canvas.height}px`; // rows beside their names, whatever the width
    view.append(canvas);
    if (this.lamps.length <= 64) {
      const names = htmlElement('div', 'strip-names');
      for (const l of this.lamps) names.append(htmlElement('div', '', l.name));
      box.append(names);
    }
    box.append(view);
    box.title = `the last ${STRIP_MS / 1000} s of each lamp, in board order`;
    this.strip = canvas.getContext('2d');
    this.stripTime = null; // the board's time at the canvas's right edge
    return box;
  }

  // Fills the ring's rows from y, `height` high, from `from` to `to` ms.
  fillSpan(y, height, from, to, colour) {
    const scale = STRIP_WIDTH / STRIP_MS;
    const x = ((from * scale) % STRIP_WIDTH + STRIP_WIDTH) % STRIP_WIDTH;
    const width = Math.max(1, (to - from) * scale);
    this.strip.fillStyle = colour;
    this.strip.fillRect(x, y, width, height);
    this.strip.fillRect(x + STRIP_WIDTH, y, width, height);
    if (x + width > STRIP_WIDTH) this.strip.fillRect(x - STRIP_WIDTH, y, width, height);
  }

  // Fills lamp i's row from `from` to `to` ms with what it showed then.
  fillRow(i, from, to) {
    const h = this.history[i], y = i * (this.rowHeight + 1);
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

  // Moves the strips on to `now`: only the new slice is drawn, so that a
  // frame costs a rectangle a lamp; a jump back or across the whole window
  // draws all of it anew.
  drawStrips(now) {
    const msPerPixel = STRIP_MS / STRIP_WIDTH;
    const c = this.strip.canvas;
    let from = this.stripTime;
    if (from === null || now < from || now - from >= STRIP_MS) {
      this.strip.fillStyle = OFF;
      this.strip.fillRect(0, 0, c.width, c.height);
      from = now - STRIP_MS;
    } else {
      const dx = Math.floor((now - from) / msPerPixel);
      if (dx < 1) return;
      now = from + dx * msPerPixel;
      this.fillSpan(0, c.height, from, now, OFF);
    }
    for (let i = 0; i < this.lamps.length; ++i)
      if (this.history[i].length) this.fillRow(i, from, now);
    this.stripTime = now;
    const left = ((now / msPerPixel) % STRIP_WIDTH + STRIP_WIDTH) % STRIP_WIDTH;
    c.style.transform = `translateX(${(-50 * left) / STRIP_WIDTH}%)`;
  }

  // Draws the strips whole, as they are at `now` (after a jump).
  redrawStrips(now) {
    this.stripTime = null;
    this.drawStrips(now);
  }

  // The lamp's centre on the screen, in CSS pixels of the viewport.
  centre(name) {
    const l = this.lamps[this.index(name)];
    const point = this.svg.createSVGPoint();
    point.x = l.x; point.y = l.y;
    const p = point.matrixTransform(this.svg.getScreenCTM());
    return { x: p.x, y: p.y, size: l.size * this.svg.getScreenCTM().a };
  }
}

const pageData = JSON.parse(document.getElementById('ledsim-data').textContent);
