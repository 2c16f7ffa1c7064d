// The browser build played as a player would: Debian's chromium, headless, 540 x 960 with touch.
// The page loads, the splash and the consent show, a tap accepts, the main screen shows, a tap on
// play starts a level, taps on the right answers play its ending, the result shows and its claim is
// saved; a reload finds the level and the coins again. Then: a reload in the middle of a save
// keeps the save before it; storage refused and storage full both let the game play on and say so
// once; the bot plays through ?autoplay=N. Screenshots of every step go to OUT/shots.
//   node play_test.js --build build/web --out build/web-test [--chromium /usr/bin/chromium]
'use strict';
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const root = path.resolve(__dirname, '..', '..');
const out = path.resolve(args.out || path.join(root, 'build', 'web-test'));
const shots = path.join(out, 'shots');
const chromium = args.chromium || '/usr/bin/chromium';
fs.mkdirSync(shots, { recursive: true });

// Generous limits: the machine may be loaded; a limit only turns a hang into a named failure.
const kStepTimeout = 90000;

const kSplash = 'LoadingCanvas/Splash';
const kConsentAllow = 'ConsentCanvas/GDPRConsent/Card/BtnAllow';
const kMainPlay = 'GameCanvas/MainScreen/Bottom/BtnPlay';
const kInGamePlay = 'GameCanvas/InGame/BtnPlay';
const kClaim = 'GameCanvas/GameOver/Win/Card/BtnClaim';
const kContinue = 'GameCanvas/GameOver/Win/Card/BtnContinue';
const kRestart = 'GameCanvas/GameOver/Lose/Card/BtnRestart';
const kToastMessage = 'UIRoot/UIToast/ToastArea/Bar/Contents/Message';
const kCannotSave = 'Your progress cannot be saved on this device';

let failures = 0;
const figures = {};
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures++;
  return ok;
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(root, 'scripts', 'serve-web'), ['0'], { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(chunk));
      if (m) resolve({ server, base: m[0] });
    });
    server.on('exit', (code) => reject(new Error('serve-web ended with ' + code)));
  });
}

class Player {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.shot = 0;
    this.log = [];
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('pageerror: ' + String(e)));
  }
  async picture(label) {
    const file = path.join(shots, `${this.name}-${String(++this.shot).padStart(2, '0')}-${label}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
  ask(fn, ...a) { return this.page.evaluate((f, ...x) => JSON.parse(Module.ccall(f, 'string', x.map(() => 'string'), x)), fn, ...a); }
  query(p) { return this.ask('taletap_query', p); }
  progress() { return this.ask('taletap_progress'); }
  options() { return this.ask('taletap_options'); }
  async until(what, fn, timeout = kStepTimeout) {
    const start = Date.now();
    for (;;) {
      let value = null;
      try { value = await fn(); } catch (e) { value = null; }
      if (value) return value;
      if (Date.now() - start > timeout) {
        const file = await this.picture('timeout');
        throw new Error(`${this.name}: waited ${timeout / 1000} s for ${what} (see ${file}); last lines:\n  ` +
                        this.log.slice(-15).join('\n  '));
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  ready() { return this.until('the first frame', () => this.page.evaluate(() => typeof Module !== 'undefined' && Module.taletapFirstFrame)); }
  tappable(p) { return this.until(p, async () => { const q = await this.query(p); return q.found && q.tappable ? q : null; }); }
  // A real touch on the canvas where the widget is (the browser's touch events, as on a phone).
  async tap(q) {
    const box = await this.page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
    await this.page.touchscreen.tap(box.x + q.x * box.w, box.y + q.y * box.h);
  }
  async tapWhenReady(p) { await this.tap(await this.tappable(p)); }
  syncs() { return this.page.evaluate(() => Module.taletapStorage.syncs); }
  storageProblem() { return this.page.evaluate(() => Module.taletapStorage.problem); }
  // Plays the level on screen with right answers until its result shows; the frame times of the
  // level go to `frames`.
  async playLevel(frames) {
    let answered = 0;
    const start = await this.page.evaluate(() => (Module.taletapFrameTimes || []).length);
    const result = await this.until('the result screen', async () => {
      for (const p of [kClaim, kContinue]) {
        const q = await this.query(p);
        if (q.found && q.visible) return p;
      }
      const lose = await this.query(kRestart);
      if (lose.found && lose.visible) throw new Error(`${this.name}: the level was lost after ${answered} right answers`);
      const play = await this.query(kInGamePlay);
      if (play.found && play.tappable) { await this.tap(play); return null; }
      // The cards slide in: tap only once the right one has stopped where it is.
      const pick = async () => (await this.options()).find((o) => o.right && !o.ad && o.tappable);
      const right = await pick();
      if (!right) return null;
      await new Promise((r) => setTimeout(r, 150));
      const still = await pick();
      if (!still || still.path !== right.path || Math.abs(still.x - right.x) > 0.002 || Math.abs(still.y - right.y) > 0.002) return null;
      if (answered === 0) await this.picture('level');
      await this.tap(still);
      answered++;
      // One answer per step: the next tap waits for this step's cards to go.
      await this.until('the answer taken', async () => !(await this.options()).some((o) => o.path === still.path && o.tappable));
      if (answered === 1) await this.picture('ending');
      return null;
    });
    if (frames) frames.push(...await this.page.evaluate((s) => Module.taletapFrameTimes.slice(s), start));
    return { result, answered };
  }
}

async function open(browser, base, name, query = '', beforeLoad = null, context = null) {
  const page = await (context || browser).newPage();
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const player = new Player(page, name);
  await page.goto(base + 'index.html' + query);
  return player;
}

function median(list) {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}

// The first start of a new player: splash, consent, main screen.
async function firstStart(p) {
  await p.ready();
  figures.firstFrameMs = figures.firstFrameMs || await p.page.evaluate(() => Module.taletapFirstFrame);
  const splash = await p.query(kSplash);
  await p.picture('splash');
  check(splash.found && splash.visible, `${p.name}: the splash shows on the first frame`);
  await p.tappable(kConsentAllow);
  await p.picture('consent');
  // Phones' browsers hold sound back until the player touches the page, and the first tap starts
  // it. Headless Chromium lets it start on its own, so the test holds it back first.
  const audio = () => p.page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  if (p.name === 'road') await p.page.evaluate(() => Module.SDL2.audioContext.suspend());
  const before = await audio();
  await p.tapWhenReady(kConsentAllow);
  await p.tappable(kMainPlay);
  await p.picture('main');
  if (p.name === 'road') {
    check(before === 'suspended', `${p.name}: no sound before the first touch (${before})`);
    const after = await p.until('the sound to start', async () => { const a = await audio(); return a === 'running' ? a : null; });
    check(after === 'running', `${p.name}: the first touch starts the sound`);
  }
}

async function roadTest(browser, base) {
  const context = await browser.createIncognitoBrowserContext();
  const p = await open(browser, base, 'road', '', null, context);
  await firstStart(p);
  const before = await p.progress();
  check(before.loaded, 'road: the save is loaded');
  await p.tapWhenReady(kMainPlay);
  const frames = [];
  const played = await p.playLevel(frames);
  await p.picture('result');
  check(played.answered > 0 && played.result, 'road: right answers lead to the result screen');
  figures.levelFrameMedianMs = median(frames);
  figures.levelFrames = frames.length;

  // The claim is saved at once; its copy to IndexedDB follows.
  const syncsBefore = await p.syncs();
  if (played.result === kClaim) await p.tapWhenReady(kClaim);
  const after = await p.until('the win in the progress', async () => {
    const now = await p.progress();
    return now.level > before.level ? now : null;
  });
  await p.until('the save copied to IndexedDB', async () => (await p.syncs()) > syncsBefore);
  await p.picture('claimed');
  // Every save's copy done before the reload: a later one may still be on its way otherwise.
  await p.until('the copies settled', () => p.page.evaluate(() => !Module.taletapStorage.busy));
  const saved = await p.progress();

  await p.page.reload();
  await p.ready();
  await p.tappable(kMainPlay);
  await p.picture('reloaded');
  const reloaded = await p.progress();
  check(reloaded.level === saved.level && reloaded.coins === saved.coins,
        `road: the reload keeps level ${saved.level} and ${saved.coins} coins (found ${reloaded.level}, ${reloaded.coins})`);
  check((await p.query(kConsentAllow)).found === false || !(await p.query(kConsentAllow)).visible,
        'road: the consent is not asked again');
  check(after.coins >= before.coins, 'road: the win paid');

  // A reload in the middle of a save: the copy's transaction is cut off after its first write,
  // as when the tab closes mid-copy. The save before it must come back whole.
  await p.tapWhenReady(kMainPlay);
  const second = await p.playLevel(null);
  await p.page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...a) {
      const r = put.apply(this, a);
      try { this.transaction.abort(); } catch (e) { /* already ended */ }
      return r;
    };
  });
  if (second.result === kClaim) await p.tapWhenReady(kClaim);
  await p.until('the cut-off save', async () => (await p.progress()).level > saved.level);
  await p.page.reload();
  await p.ready();
  await p.tappable(kMainPlay);
  await p.picture('reloaded-after-cut');
  const kept = await p.progress();
  check(kept.loaded && kept.level === saved.level && kept.coins === saved.coins,
        `cut-off save: the previous save is intact (level ${kept.level}, ${kept.coins} coins)`);
  check(!p.log.some((l) => /cannot be opened|kept aside/.test(l)), 'cut-off save: the save opens without repair');
  await context.close();
}

// Storage refused (private browsing) or full: the game plays on, says so once, keeps its state.
async function storageTest(browser, base, name, beforeLoad) {
  const context = await browser.createIncognitoBrowserContext();
  const p = await open(browser, base, name, '', beforeLoad, context);
  // The toast may come and go at any moment of the play: a watcher takes its picture.
  let toastSeen = 0;
  let watching = true;
  const watcher = (async () => {
    let showing = false;
    while (watching) {
      let q = null;
      try { q = await p.query(kToastMessage); } catch (e) { q = null; }
      const now = !!(q && q.found && q.visible && q.text === kCannotSave);
      if (now && !showing) {
        toastSeen++;
        await p.picture('told');
      }
      showing = now;
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  await firstStart(p);
  const problem = await p.storageProblem();
  const before = await p.progress();
  await p.tapWhenReady(kMainPlay);
  const played = await p.playLevel(null);
  if (played.result === kClaim) await p.tapWhenReady(kClaim);
  const after = await p.until('the win in the progress', async () => {
    const now = await p.progress();
    return now.level > before.level ? now : null;
  });
  const told = await p.until('the storage problem named', () => p.storageProblem());
  await new Promise((r) => setTimeout(r, 1500));
  await p.picture('played');
  watching = false;
  await watcher;
  const toasts = p.log.filter((l) => l.includes('progress will not outlive this session')).length;
  check(toastSeen === 1, `${name}: the toast "${kCannotSave}" shows once (${toastSeen} times)`);
  check(!!told, `${name}: the page knows why (${told || problem})`);
  check(toasts === 1, `${name}: the player is told once (${toasts} times)`);
  check(after.level === before.level + 1, `${name}: the game plays on and keeps its progress in memory`);
  await context.close();
}

async function autoplayTest(browser, base) {
  const context = await browser.createIncognitoBrowserContext();
  const p = await open(browser, base, 'autoplay', '?autoplay=2&policy=right', null, context);
  await p.ready();
  const done = await p.until('the bot to finish two levels', () => p.page.evaluate(() => Module.taletapAutoplay), 240000);
  await p.picture('done');
  check(done.ok && done.summary.won === 2 && done.summary.levels === 2, `autoplay: ${JSON.stringify(done.summary)}`);
  await context.close();
}

(async () => {
  const { server, base } = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: 'new',
    args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
  });
  try {
    await roadTest(browser, base);
    await storageTest(browser, base, 'refused', () => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    await storageTest(browser, base, 'full', () => {
      // Reads work (the game starts from what is there); every write is over the quota.
      IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await autoplayTest(browser, base);
  } catch (e) {
    console.log('FAILED ' + e.message);
    failures++;
  } finally {
    await browser.close();
    server.kill();
  }
  const sizes = {};
  for (const f of ['taletap.wasm', 'taletap.data', 'taletap.js', 'content.js'])
    sizes[f] = fs.statSync(path.join(root, 'build', 'web', f)).size;
  figures.sizes = sizes;
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  console.log(failures ? `web test: ${failures} failed` : 'web test: passed');
  process.exit(failures ? 1 : 0);
})();
