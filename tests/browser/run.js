// Runs one browser test file with node's test runner, or skips it (exit code 77, the reason said) where
// Chromium cannot start here.
'use strict';
const { spawnSync } = require('node:child_process');
const h = require('./harness');

(async () => {
  const { browser, reason } = await h.startBrowser();
  if (!browser) {
    // As a skipped GoogleTest says it, which scripts/test.sh lists: "FILE: Skipped", then the reason.
    console.log(`${process.argv[2]}: Skipped\n${reason}`);
    process.exit(77);
  }
  await browser.close();
  const run = spawnSync(process.execPath, ['--test', '--test-reporter=spec', process.argv[2]], { stdio: 'inherit' });
  process.exit(run.status === null ? 1 : run.status);
})();
