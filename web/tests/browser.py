"""Headless Chromium for the page's tests, driven through WebDriver.

The browser is the machine's own (/usr/bin/chromium and its chromedriver);
nothing is downloaded. It starts with a fresh profile and with the
background services that would reach for the network turned off, so that
any request seen in its log comes from the page.
"""

import base64
import hashlib
import json
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = os.environ.get("SUITE_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("SUITE_CHROMEDRIVER", "/usr/bin/chromedriver")


class Browser:
    """One headless Chromium with a page of the suite open in it."""

    def __init__(self, downloads=None, width=1200, height=900):
        self.profile = tempfile.mkdtemp(prefix="suite-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in (
            "--headless=new",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-quic",
            "--disable-extensions",
            "--disable-dev-shm-usage",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
        ):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(600)
        self.downloads = downloads
        if downloads:
            os.makedirs(downloads, exist_ok=True)
            self.driver.execute_cdp_cmd(
                "Browser.setDownloadBehavior",
                {"behavior": "allow", "downloadPath": downloads, "eventsEnabled": True},
            )

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, html, fragment=""):
        self.driver.get("file://" + os.path.abspath(html) + fragment)
        # The page is ready once the worker has compiled the programs.
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.sequenceSuite.ready.then(done, (e) => done('failed: ' + e.message));"
        )

    def find(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def wait(self, condition, timeout=120):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(condition)

    def run(self, request, stdin=None, files=None):
        """sequenceSuite.run in the page; bytes travel as base64."""
        script = """
const [request, stdin, files, done] = arguments;
const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const encode = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 32768)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(text);
};
if (stdin !== null) request.stdin = decode(stdin);
if (files !== null) {
  request.files = {};
  for (const [name, text] of Object.entries(files)) request.files[name] = decode(text);
}
sequenceSuite.run(request).then((result) => {
  const out = {status: result.status, stdout: encode(result.stdout), stderr: encode(result.stderr), files: {}};
  for (const [name, bytes] of Object.entries(result.files)) out.files[name] = encode(bytes);
  done(out);
}, (error) => done({error: String(error)}));
"""
        encoded_files = None
        if files is not None:
            encoded_files = {name: base64.b64encode(data).decode() for name, data in files.items()}
        encoded_stdin = None if stdin is None else base64.b64encode(stdin).decode()
        result = self.driver.execute_async_script(script, request, encoded_stdin, encoded_files)
        if "error" in result:
            raise RuntimeError(result["error"])
        return {
            "status": result["status"],
            "stdout": base64.b64decode(result["stdout"]),
            "stderr": base64.b64decode(result["stderr"]),
            "files": {name: base64.b64decode(data) for name, data in result["files"].items()},
        }

    def requests(self):
        """Every address the browser asked for since the last call, from its
        performance log."""
        seen = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] in ("Network.requestWillBeSent", "Network.webSocketCreated"):
                seen.append(message["params"].get("request", message["params"]).get("url"))
        return seen

    def screenshot(self, path):
        """The whole page, beyond the window's height, as a PNG file."""
        metrics = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})
        size = metrics["cssContentSize"]
        shot = self.driver.execute_cdp_cmd(
            "Page.captureScreenshot",
            {
                "format": "png",
                "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1},
            },
        )
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))


def digest(data):
    return hashlib.sha256(data).hexdigest()
