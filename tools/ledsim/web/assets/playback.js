// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Plays one recording on the panel, or two (a golden and an actual) side
// by side in step, with the differences ledsim diff found.
'use strict';

// One recording's changes, lamp by lamp, in time order.
class Timeline {
  constructor(recording) {
    this.end = recording.end;
    this.colours = recording.lamps.map(() => [[0, OFF]]);
    this.triggers = recording.lamps.map(() => [[0, '']]);
    const c = recording.changes;
    for (let k = 0; k + 3 < c.length; k += 4) {
      const [at, lamp, isTrigger, value] = [c[k], c[k + 1], c[k + 2], c[k + 3]];
      if (isTrigger) this.triggers[lamp].push([at, value ? recording.triggers[value] : '']);
      else this.colours[lamp].push([at, '#' + value.toString(16).padStart(6, '0')]);
    }
    this.times = [...new Set(this.colours.flat().concat(this.triggers.flat())
      .map((entry) => entry[0]))].sort((a, b) => a - b);
  }
  // The last entry at or before `t` (the entries start at 0).
  static at(entries, t) {
    let low = 0, high = entries.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (entries[middle][0] <= t) low = middle; else high = middle - 1;
    }
    return low;
  }
}

class Player {
  constructor(data) {
    this.timelines = data.recordings.map((r) => new Timeline(r));
    this.end = Math.max(...this.timelines.map((t) => t.end));
    this.times = [...new Set(this.timelines.flatMap((t) => t.times))].sort((a, b) => a - b);
    const container = document.getElementById('panels');
    this.panels = data.recordings.map((r) =>
      new Panel(container, data.panel, data.recordings.length > 1 ? r.path : ''));
    this.t = 0;
    this.playing = false;
    this.speed = 1;
    this.lastFrame = null;
    this.controls();
    this.differences(data.differences || []);
    this.seek(0);
  }

  controls() {
    document.getElementById('controls').hidden = false;
    this.position = document.getElementById('position');
    this.position.max = String(this.end);
    this.position.addEventListener('input', () => this.seek(Number(this.position.value)));
    document.getElementById('play').addEventListener('click', () => this.toggle());
    document.getElementById('previous').addEventListener('click', () => this.step(-1));
    document.getElementById('next').addEventListener('click', () => this.step(1));
    document.getElementById('speed').addEventListener('change',
      (e) => { this.speed = Number(e.target.value); });
    document.addEventListener('keydown', (e) => {
      if (e.target.tagName === 'SELECT') return;
      if (e.key === ' ') { e.preventDefault(); this.toggle(); }
      else if (e.key === 'ArrowLeft') { e.preventDefault(); this.step(-1); }
      else if (e.key === 'ArrowRight') { e.preventDefault(); this.step(1); }
    });
  }

  differences(list) {
    if (!list.length) return;
    document.getElementById('differences').hidden = false;
    const ol = document.getElementById('difference-list');
    const marks = document.getElementById('marks');
    for (const d of list) {
      const item = htmlElement('li', '', d.text);
      if (d.at !== null) {
        item.addEventListener('click', () => this.seek(d.at));
        const mark = htmlElement('div', 'mark');
        mark.style.left = `${this.end ? (100 * d.at) / this.end : 0}%`;
        mark.title = d.text.split('\n')[0];
        marks.append(mark);
      }
      ol.append(item);
      for (const p of this.panels) {
        const i = p.index(d.lamp);
        if (i !== undefined) p.items[i].classList.add('differs');
      }
    }
  }

  toggle() {
    if (!this.playing && this.t >= this.end) this.seek(0);
    this.playing = !this.playing;
    document.getElementById('play').textContent = this.playing ? '⏸' : '▶';
    this.lastFrame = null;
    if (this.playing) requestAnimationFrame((now) => this.tick(now));
  }

  step(direction) {
    const i = Timeline.at(this.times.map((t) => [t]), this.t);
    const target = direction > 0
      ? this.times.find((t) => t > this.t)
      : (this.times[i] < this.t ? this.times[i] : this.times[Math.max(0, i - 1)]);
    if (target !== undefined) this.seek(target);
  }

  // Jumps to `t` ms: every lamp as it is then.
  seek(t) {
    this.t = Math.max(0, Math.min(this.end, t));
    this.panels.forEach((p, n) => {
      const line = this.timelines[n];
      p.lamps.forEach((_, i) => {
        p.set(i, line.colours[i][Timeline.at(line.colours[i], this.t)][1]);
        p.setTrigger(i, line.triggers[i][Timeline.at(line.triggers[i], this.t)][1]);
        p.setHistory(i, line.colours[i].slice(0, Timeline.at(line.colours[i], this.t) + 1));
      });
      p.redraw(this.t);
    });
    this.showTime();
  }

  // Plays on: the changes since the last frame are fed to the panels, so
  // that one shorter than a frame is still drawn.
  tick(now) {
    if (!this.playing) return;
    const from = this.t;
    if (this.lastFrame !== null) this.t = Math.min(this.end, this.t + (now - this.lastFrame) * this.speed);
    this.lastFrame = now;
    this.panels.forEach((p, n) => {
      const line = this.timelines[n];
      p.lamps.forEach((_, i) => {
        const colours = line.colours[i];
        for (let k = Timeline.at(colours, from) + 1; k < colours.length && colours[k][0] <= this.t; ++k)
          p.feed(i, colours[k][1], colours[k][0]);
        p.setTrigger(i, line.triggers[i][Timeline.at(line.triggers[i], this.t)][1]);
      });
      p.frame(this.t);
    });
    this.position.value = String(Math.round(this.t));
    this.showTime();
    if (this.t >= this.end) this.toggle();
    else requestAnimationFrame((next) => this.tick(next));
  }

  showTime() {
    document.getElementById('clock').textContent = `${seconds(this.t)} of ${seconds(this.end)}`;
    this.position.value = String(Math.round(this.t));
  }
}

document.getElementById('title').textContent = pageData.panel.title;
document.title = `${pageData.panel.title} — ledsim`;
const player = new Player(pageData);

// For a person's scripts and the browser tests: the player's state.
window.ledsimPage = {
  seek: (ms) => player.seek(ms),
  time: () => player.t,
  end: () => player.end,
  colour: (panel, name) => player.panels[panel].shown[player.panels[panel].index(name)],
  centre: (panel, name) => player.panels[panel].centre(name),
  differences: () => [...document.querySelectorAll('#difference-list li')].map((li) => li.textContent),
};
