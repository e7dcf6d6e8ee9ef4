// Draws each chart of a console page from the data the server put beside it. Without the
// chart library the page keeps its tables.
"use strict";

const COLOURS = ["#2f6fb0", "#c2571a", "#2e8b57", "#8a3fb0"];

function drawChart(figure) {
  const spec = JSON.parse(figure.querySelector(".chart-data").textContent);
  const byDay = figure.id !== "level-curves";
  const series = [{ label: byDay ? "day" : "level" }];
  spec.series.forEach((label, i) => {
    // Real play covers few levels at first: its points stay visible between the gaps.
    const sparse = label === "real players";
    series.push({ label, stroke: COLOURS[i % COLOURS.length], width: sparse ? 1 : 2,
                  spanGaps: false, points: { show: sparse || byDay, size: sparse ? 7 : 4,
                                             fill: COLOURS[i % COLOURS.length] } });
  });
  const options = {
    title: spec.title,
    width: Math.min(figure.parentElement.clientWidth || 900, 1100),
    height: 260,
    scales: { x: { time: byDay } },
    series,
  };
  if (!byDay) options.scales.y = { range: [0, 1] };
  new window.uPlot(options, spec.data, figure);
  figure.classList.add("drawn");
}

window.addEventListener("DOMContentLoaded", () => {
  if (typeof window.uPlot !== "function") return;
  document.querySelectorAll("figure.chart").forEach(drawChart);
});
