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
// A lamp's colours kept for the strip, at most.
const HISTORY_MAX = 4096;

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
  const cell = 48, perRow = Math.max(1, Math.floor(Math.max(width, cell * 8) / cell));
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
    this.shown = this.lamps.map(() => OFF);
    this.triggers = this.lamps.map(() => '');
    this.holds = this.lamps.map(() => new FrameHold());
    this.history = this.lamps.map(() => []);
    this.flashes = 0; // colours drawn that lasted less than a frame
    this.drawn = this.lamps.map(() => []); // the last colours drawn, for tests
    const root = htmlElement('section', 'panel');
    if (caption) root.append(htmlElement('p', 'panel-caption', caption));
    const [left, top, width, height] = layOut(this.lamps.length ? { ...data, lamps: this.lamps } : data);
    this.svg = svgElement('svg', { class: 'face', viewBox: `${left} ${top} ${width} ${height}`,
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
    this.stripBox = htmlElement('div', 'strips');
    this.strips = this.lamps.map((l) => {
      const row = htmlElement('div', 'strip-row');
      const canvas = htmlElement('canvas');
      canvas.width = 600; canvas.height = 10;
      row.append(htmlElement('span', '', l.name), canvas);
      this.stripBox.append(row);
      return canvas;
    });
    root.append(this.stripBox);
    parent.append(root);
    this.lamps.forEach((_, i) => this.paint(i, OFF));
  }

  drawLamp(l) {
    const group = svgElement('g', { class: 'lamp', 'data-lamp': l.name });
    const s = l.size;
    const shape = (grow, attributes) => l.shape === 'round'
      ? svgElement('circle', { cx: l.x, cy: l.y, r: s / 2 + grow, ...attributes })
      : svgElement('rect', { x: l.x - (l.shape === 'bar' ? 1.5 * s : s / 2) - grow, y: l.y - s / 2 - grow,
        width: (l.shape === 'bar' ? 3 * s : s) + 2 * grow, height: s + 2 * grow,
        rx: l.shape === 'bar' ? s / 2 : s / 8, ...attributes });
    const halo = shape(s / 3, { filter: 'url(#glow)', opacity: '0' });
    const body = shape(0, { 'stroke-width': Math.max(0.6, s / 10) });
    const title = svgElement('title', {});
    group.append(halo, body, title);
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
    body.setAttribute('class', off ? 'lamp-off' : '');
    body.setAttribute('fill', off ? '#050506' : colour);
    body.setAttribute('stroke', off ? '#7d838c' : colour);
    halo.setAttribute('fill', colour);
    halo.setAttribute('opacity', off ? '0' : '0.8');
    this.items[i].firstChild.style.background = colour;
    this.shown[i] = colour;
    const drawn = this.drawn[i];
    drawn.push(colour);
    if (drawn.length > 64) drawn.shift();
    this.describe(i);
  }

  describe(i) {
    const trigger = this.triggers[i];
    const text = `${this.lamps[i].name}: ${this.shown[i]}${trigger ? ' (' + trigger + ')' : ''}`;
    this.bodies[i].title.textContent = text;
    this.items[i].lastChild.textContent = trigger;
  }

  setTrigger(i, trigger) {
    if (this.triggers[i] === trigger) return;
    this.triggers[i] = trigger;
    this.describe(i);
  }

  // A colour the lamp showed from `at` ms on, to be drawn in the frames to
  // come.
  feed(i, colour, at) {
    this.holds[i].feed(colour);
    const h = this.history[i];
    h.push([at, colour]);
    if (h.length > HISTORY_MAX) h.splice(0, h.length - HISTORY_MAX);
  }

  // Draws, at once, what the lamp shows: a jump, not a change seen live.
  set(i, colour) {
    this.holds[i].clear();
    if (this.shown[i] !== colour) this.paint(i, colour);
  }

  setHistory(i, history) { this.history[i] = history; }

  frame(now) {
    for (let i = 0; i < this.lamps.length; ++i) {
      const next = this.holds[i].next(this.shown[i]);
      if (!next) continue;
      if (next.flash) ++this.flashes;
      this.paint(i, next.colour);
    }
    this.drawStrips(now);
  }

  drawStrips(now) {
    const from = now - STRIP_MS;
    this.strips.forEach((canvas, i) => {
      const context = canvas.getContext('2d');
      const w = canvas.width, scale = w / STRIP_MS;
      context.fillStyle = OFF;
      context.fillRect(0, 0, w, canvas.height);
      const h = this.history[i];
      // The first colour that reaches into the window, then each after it.
      let k = h.length - 1;
      while (k > 0 && h[k][0] > from) --k;
      for (; k < h.length && k >= 0; ++k) {
        const start = Math.max(h[k][0], from);
        if (start > now) break;
        const end = k + 1 < h.length ? Math.min(h[k + 1][0], now) : now;
        context.fillStyle = h[k][1];
        context.fillRect((start - from) * scale, 0, Math.max(1, (end - start) * scale), canvas.height);
      }
    });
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
