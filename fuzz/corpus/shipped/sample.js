#!/usr/bin/env node
// sample.js: JavaScript for the golden test.
'use strict';

import { readFile } from 'fs/promises';

const pattern = /ab+c\/[a-z]{2}/gi;
const ratio = total / count / 2;
let message = `Hello ${user.name}, you have ${items.filter(x => x > 1).length} items`;
const big = 123_456n + 0x1F + 0b1010 + 1.5e3;

/* Block
   comment */
export default async function main(args = []) {
  if (typeof args !== 'object' || args === null) {
    throw new TypeError("bad \"args\"");
  }
  for (const [key, value] of Object.entries(args)) {
    console.log(key, value ?? undefined);
  }
  return await readFile('x.txt', { encoding: 'utf8' });
}

class Widget extends Base {
  static count = 0;
  get size() { return this.#size; }
}
