// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The device's face on one canvas: the picture and the lamps' labels are
// drawn once into a backdrop, and a frame draws again only the lamps that
// changed, each over the backdrop within its own box. A frame so costs what
// changed, whatever the number of lamps, and the page's style and layout
// never see a lamp.
'use strict';

const GLOW_LAMPS_MAX = 64;
const GLOW_BLUR = 2; // the glow's blur, in the face's units

// The page's colours for what is not a lamp's own (panel.css).
function styleColour(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

class Face {
  // `lamps`: with their places; `view`: [left, top, width, height] of the
  // face's units; `picture`: the face's data: URL, or null.
  constructor(parent, lamps, view, picture, label) {
    this.lamps = lamps;
    this.view = view;
    this.glowing = lamps.length <= GLOW_LAMPS_MAX;
    this.colours = lamps.map(() => OFF);
    this.glows = new Map(); // a lamp's colour to its glow's
    this.dirty = new Uint8Array(lamps.length);
    this.changed = [];
    this.canvas = htmlElement('canvas', 'face');
    this.canvas.setAttribute('role', 'img');
    this.canvas.setAttribute('aria-label', label);
    this.canvas.style.aspectRatio = `${view[2]} / ${view[3]}`;
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.backdrop = document.createElement('canvas');
    this.rim = styleColour('--rim');
    this.offFill = styleColour('--lamp-off');
    this.boxes = lamps.map((l) => this.box(l));
    this.near = this.overlaps();
    parent.append(this.canvas);
    if (picture) {
      this.picture = new Image();
      this.picture.onload = () => this.redraw();
      this.picture.src = picture;
    }
    new ResizeObserver(() => this.resize()).observe(this.canvas);
  }

  // What a lamp's drawing may cover, in the face's units: its rim, and its
  // glow on a board that has one.
  box(l) {
    const halfWidth = l.shape === 'bar' ? 1.5 * l.size : l.size / 2;
    const reach = this.rimWidth(l) / 2 + (this.glowing ? l.size / 3 + 3 * GLOW_BLUR : 0);
    return [l.x - halfWidth - reach, l.y - l.size / 2 - reach,
      l.x + halfWidth + reach, l.y + l.size / 2 + reach];
  }

  rimWidth(l) { return Math.max(0.6, l.size / 10); }

  // For each lamp, the lamps whose boxes meet its own (itself among them):
  // drawing one again draws those in its box too. Swept in order of the
  // boxes' left edges, so that a grid costs little more than its lamps.
  overlaps() {
    const near = this.lamps.map((_, i) => [i]);
    const order = this.lamps.map((_, i) => i).sort((a, b) => this.boxes[a][0] - this.boxes[b][0]);
    for (let k = 0; k < order.length; ++k) {
      const a = this.boxes[order[k]];
      for (let m = k + 1; m < order.length && this.boxes[order[m]][0] <= a[2]; ++m) {
        const b = this.boxes[order[m]];
        if (b[1] <= a[3] && a[1] <= b[3]) {
          near[order[k]].push(order[m]);
          near[order[m]].push(order[k]);
        }
      }
    }
    return near;
  }

  // The canvas as many pixels as it shows, the backdrop made anew for them.
  resize() {
    const scale = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.canvas.clientWidth * scale));
    const height = Math.max(1, Math.round((width * this.view[3]) / this.view[2]));
    if (width === this.canvas.width && height === this.canvas.height) return;
    this.canvas.width = this.backdrop.width = width;
    this.canvas.height = this.backdrop.height = height;
    this.redraw();
  }

  // From the face's units to the canvas's pixels.
  place(context) {
    const s = this.canvas.width / this.view[2];
    context.setTransform(s, 0, 0, s, -this.view[0] * s, -this.view[1] * s);
    return s;
  }

  drawBackdrop() {
    const b = this.backdrop.getContext('2d', { alpha: false });
    b.setTransform(1, 0, 0, 1, 0, 0);
    b.fillStyle = getComputedStyle(this.canvas).backgroundColor;
    b.fillRect(0, 0, this.backdrop.width, this.backdrop.height);
    this.place(b);
    if (this.picture && this.picture.complete && this.picture.naturalWidth)
      b.drawImage(this.picture, ...this.view);
    b.fillStyle = styleColour('--muted');
    b.font = '7px sans-serif';
    b.textAlign = 'center';
    for (const l of this.lamps)
      if (l.labelled) b.fillText(l.name, l.x, l.y + l.size / 2 + 10);
  }

  // Everything drawn anew: the backdrop, then every lamp.
  redraw() {
    this.drawBackdrop();
    const c = this.context;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.drawImage(this.backdrop, 0, 0);
    this.drawLamps(this.lamps.map((_, i) => i));
    for (const i of this.changed) this.dirty[i] = 0;
    this.changed = [];
  }

  // The lamp shows `colour` from the next draw on.
  set(i, colour) {
    this.colours[i] = colour;
    if (this.dirty[i]) return;
    this.dirty[i] = 1;
    this.changed.push(i);
  }

  // Draws the lamps that changed: the backdrop within their boxes, then
  // the lamps that reach into those boxes (themselves among them), clipped
  // to the boxes.
  draw() {
    if (!this.changed.length) return;
    const c = this.context, s = this.canvas.width / this.view[2];
    const again = new Set(), boxes = new Path2D();
    for (const i of this.changed) {
      this.dirty[i] = 0;
      const [left, top, right, bottom] = this.boxes[i];
      const x = Math.floor((left - this.view[0]) * s) - 1, y = Math.floor((top - this.view[1]) * s) - 1;
      boxes.rect(x, y, Math.ceil((right - this.view[0]) * s) + 1 - x, Math.ceil((bottom - this.view[1]) * s) + 1 - y);
      for (const j of this.near[i]) again.add(j);
    }
    this.changed = [];
    c.save();
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clip(boxes);
    c.drawImage(this.backdrop, 0, 0);
    this.drawLamps(again);
    c.restore();
  }

  // The glows first, so that no glow lies over a lamp beside it; the lamps
  // of a colour as one path, and their rims as another.
  drawLamps(indices) {
    const c = this.context, s = this.place(c);
    const bodies = new Map(), rims = new Map();
    const path = (paths, key) => {
      if (!paths.has(key)) paths.set(key, new Path2D());
      return paths.get(key);
    };
    for (const i of indices) {
      const l = this.lamps[i], off = this.colours[i] === OFF;
      this.outline(path(bodies, off ? this.offFill : this.colours[i]), l, 0);
      // A lit lamp of a big board has no rim: its colour alone is its edge.
      if (off || this.glowing) this.outline(path(rims, `${off ? 1 : 0.5} ${this.rimWidth(l)}`), l, 0);
    }
    if (this.glowing) this.drawGlows(indices, s);
    for (const [colour, p] of bodies) {
      c.fillStyle = colour;
      c.fill(p);
    }
    c.strokeStyle = this.rim;
    for (const [key, p] of rims) {
      [c.globalAlpha, c.lineWidth] = key.split(' ').map(Number);
      c.stroke(p);
    }
    c.globalAlpha = 1;
  }

  // A glow is the blurred shadow of its shape drawn out of sight: a shadow
  // costs the glow's own pixels, where a blur filter costs the canvas's.
  drawGlows(indices, s) {
    const c = this.context, away = this.view[2] + 4 * this.view[3];
    c.save();
    c.shadowBlur = 2 * GLOW_BLUR * s; // twice the blur's deviation, in pixels
    c.shadowOffsetX = away * s;
    for (const i of indices) {
      if (this.colours[i] === OFF) continue;
      const glow = new Path2D();
      this.outline(glow, this.lamps[i], this.lamps[i].size / 3, -away);
      c.shadowColor = this.glowColour(this.colours[i]);
      c.fill(glow);
    }
    c.restore();
  }

  // A glow adds light, and a dim lamp's is no shadow on the face: its
  // colour at full strength, as opaque as the lamp is bright. (Blending it
  // as light, "screen", costs a layer the canvas's size at each glow.)
  glowColour(colour) {
    let glow = this.glows.get(colour);
    if (glow === undefined) {
      const channels = [1, 3, 5].map((k) => parseInt(colour.slice(k, k + 2), 16));
      const strongest = Math.max(...channels);
      const full = channels.map((v) => Math.round((255 * v) / strongest));
      glow = `rgba(${full.join(', ')}, ${(0.8 * strongest) / 255})`;
      this.glows.set(colour, glow);
    }
    return glow;
  }

  // Adds the lamp's outline to `path`, `grow` wider all round, `dx` to the
  // right.
  outline(path, l, grow, dx = 0) {
    const s = l.size, x = l.x + dx;
    if (l.shape === 'round') {
      path.moveTo(x + s / 2 + grow, l.y);
      path.arc(x, l.y, s / 2 + grow, 0, 2 * Math.PI);
    } else {
      const width = (l.shape === 'bar' ? 3 * s : s) + 2 * grow;
      path.roundRect(x - width / 2, l.y - s / 2 - grow, width, s + 2 * grow,
        l.shape === 'bar' ? s / 2 : s / 8);
    }
  }

  // The lamp under a point of the viewport, or undefined.
  lampAt(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect();
    const x = this.view[0] + ((clientX - r.left) * this.view[2]) / r.width;
    const y = this.view[1] + ((clientY - r.top) * this.view[3]) / r.height;
    let best, nearest = Infinity;
    this.lamps.forEach((l, i) => {
      const halfWidth = l.shape === 'bar' ? 1.5 * l.size : l.size / 2;
      const dx = Math.abs(x - l.x), dy = Math.abs(y - l.y);
      if (dx <= halfWidth + 1 && dy <= l.size / 2 + 1 && dx + dy < nearest) {
        nearest = dx + dy;
        best = i;
      }
    });
    return best;
  }

  // The lamp's centre on the screen, in CSS pixels of the viewport.
  centre(i) {
    const l = this.lamps[i], r = this.canvas.getBoundingClientRect(), s = r.width / this.view[2];
    return { x: r.left + (l.x - this.view[0]) * s, y: r.top + (l.y - this.view[1]) * s, size: l.size * s };
  }
}
