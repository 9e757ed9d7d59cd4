/*
 * Serves the browser page from one static string. The page polls /api/status and fills its fields
 * from each answer. It asks /api/chart.png for a new picture only when the snapshot's sequence,
 * the picture size or an axis choice has changed. Elapsed times show as h:mm:ss with a sign, so
 * -3725 seconds reads -1:02:05. An event with empty text shows as (mark), and an outage with no
 * end shows as lasting until now.
 */
#include "WebPage.h"

namespace {
// The script copies any token in the page's own address onto every request. It schedules the next
// poll only after an answer or a failure, so polls never overlap, and a program that stops
// answering shows a retry notice until it answers again. Chart sizes follow the box width in
// device pixels, at least 300, with a height of 0.9 times the width in windows under 700 pixels
// and 0.6 otherwise. An 800-pixel box at ratio 2 asks for 1600 x 960, which the server rounds to
// 1600 x 1000. The s parameter, which the server does not read, gives each snapshot its own
// picture address.
const char kPage[] = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Varkel run</title>
<style>
body{font-family:sans-serif;margin:0;padding:.6em;background:#fafafa;color:#222}
h1{font-size:1.2em;margin:.2em 0}
#state{display:inline-block;padding:.15em .6em;border-radius:.8em;background:#ccc;font-weight:bold}
#state.measuring{background:#8d8}#state.waiting{background:#fc6}#state.stopped{background:#bbb}
#conn{font-size:.85em;color:#a00;margin-left:.5em}
pre{white-space:pre-wrap;font-size:.9em;background:#fff;border:1px solid #ddd;padding:.4em;margin:.4em 0}
table{border-collapse:collapse;font-size:.9em}td{padding:.1em .6em .1em 0;vertical-align:top}
#chartbox{width:100%;background:#fff;border:1px solid #ddd;margin:.4em 0}
#chart{width:100%;height:auto;display:block}
label{font-size:.9em;margin-right:1em}
#events{margin:.4em 0}#events th{text-align:left;font-weight:normal;color:#666;padding-right:.6em}
</style></head><body>
<h1>Varkel run <span id="state">...</span><span id="conn"></span></h1>
<pre id="text"></pre>
<div id="progress"></div>
<label><input type="checkbox" id="log"> log impedance axis</label>
<label><input type="checkbox" id="clock"> clock time</label>
<div id="chartbox"><img id="chart" alt="impedance and phase charts"></div>
<div id="eventsbox">Events: <span id="noevents">none</span>
<table id="events" hidden><thead><tr><th>Time</th><th>Clock time</th><th>Note</th></tr></thead>
<tbody></tbody></table></div>
<table>
<tr><td>Started</td><td id="started"></td></tr>
<tr><td>Data file</td><td id="file"></td></tr>
<tr><td>Readings taken</td><td id="taken"></td></tr>
<tr><td>Answered</td><td id="answered"></td></tr>
<tr><td>Missed</td><td id="missed"></td></tr>
<tr><td>Lines written</td><td id="written"></td></tr>
<tr><td>Lines waiting</td><td id="waiting"></td></tr>
<tr><td>Outages</td><td id="outages"></td></tr>
</table>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token");
function url(path, params) {
  const p = new URLSearchParams(params || {});
  if (token) p.set("token", token);
  const q = p.toString();
  return q ? path + "?" + q : path;
}
function $(id) { return document.getElementById(id); }
function set(id, value) { $(id).textContent = value === null || value === undefined ? "-" : String(value); }
let sequence = -1, chartKey = "";
function chartSize() {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(300, Math.round($("chartbox").clientWidth * ratio));
  const h = Math.round(w * (window.innerWidth < 700 ? 0.9 : 0.6));
  return [w, h];
}
function showChart(force) {
  const [w, h] = chartSize();
  const log = $("log").checked ? 1 : 0, clock = $("clock").checked ? 1 : 0;
  const key = sequence + "/" + w + "x" + h + "/" + log + clock;
  if (!force && key === chartKey) return;
  chartKey = key;
  $("chart").src = url("/api/chart.png", {width: w, height: h, log: log, clock: clock, s: sequence});
}
function elapsed(seconds) {
  if (typeof seconds !== "number") return "-";
  const t = Math.round(Math.abs(seconds)), h = Math.floor(t / 3600);
  const m = Math.floor(t / 60) % 60, sec = t % 60;
  return (seconds < 0 ? "-" : "") + h + ":" + String(m).padStart(2, "0") + ":" +
         String(sec).padStart(2, "0");
}
let eventsKey = "";
function showEvents(events) {
  // Rebuilt only when the list changed, so a reader's selection survives the polling.
  const key = JSON.stringify(events);
  if (key === eventsKey) return;
  eventsKey = key;
  const body = $("events").tBodies[0];
  body.replaceChildren();
  for (const e of events) {
    const row = body.insertRow();
    for (const text of [elapsed(e.t_s), e.time || "-", e.text === "" ? "(mark)" : e.text])
      row.insertCell().textContent = text;
  }
  $("events").hidden = events.length === 0;
  $("noevents").hidden = events.length !== 0;
}
function show(s) {
  const st = $("state");
  st.textContent = s.state === "waiting" ? "waiting for the device since " + s.waiting_since
                 : s.source === "file" ? "recorded run" : s.state;
  st.className = s.state;
  set("text", s.status_text);
  set("progress", s.progress);
  set("started", s.started);
  set("file", s.data_file);
  set("taken", s.counts.readings_taken);
  set("answered", s.counts.readings_answered);
  set("missed", s.counts.readings_missed);
  set("written", s.counts.lines_written);
  set("waiting", s.counts.lines_waiting);
  set("outages", s.outages.length ? s.outages.map(o => o.lost + " to " + (o.back || "now") +
      " (" + o.readings_missed + " missed)").join("; ") : "none");
  showEvents(s.events || []);
  if (s.sequence !== sequence) { sequence = s.sequence; showChart(false); }
}
async function poll() {
  try {
    const r = await fetch(url("/api/status"), {cache: "no-store"});
    if (!r.ok) throw new Error("HTTP " + r.status);
    show(await r.json());
    $("conn").textContent = "";
  } catch (e) {
    $("conn").textContent = "no answer from the program (" + e.message + "); retrying";
  }
  setTimeout(poll, 1000);
}
$("log").addEventListener("change", () => showChart(true));
$("clock").addEventListener("change", () => showChart(true));
window.addEventListener("resize", () => showChart(false));
poll();
</script>
</body></html>
)html";
}  // namespace

// Wraps the array without copying, which works because kPage is static and outlives every answer.
// The sizeof minus one leaves the terminating null out of the body.
QByteArray WebPageHtml() { return QByteArray::fromRawData(kPage, sizeof(kPage) - 1); }
