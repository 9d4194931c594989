// What of the console a person sees, for the page tests: the buffer's size
// as the page draws it, and the rows the console area shows of it.

// The buffer in cells, as the worker last said it.
export function gridSize(page) {
  return page.$eval('#screen', (screen) => ({
    rows: Number(screen.dataset.rows), columns: Number(screen.dataset.columns),
  }));
}

// The rows wholly inside the console area's visible part (and inside the
// visual viewport, which an on-screen keyboard may make smaller), as
// { y, text } with the text's trailing blanks cut.
export function visibleRows(page) {
  return page.evaluate(() => {
    const area = document.getElementById('console-area');
    const box = area.getBoundingClientRect();
    const view = window.visualViewport;
    const top = Math.max(box.top + area.clientTop, view ? view.offsetTop : 0);
    const bottom = Math.min(box.top + area.clientTop + area.clientHeight,
                            view ? view.offsetTop + view.height : innerHeight);
    return [...document.querySelectorAll('#screen .row')].map((row, y) => ({ y, row }))
      .filter(({ row }) => {
        const r = row.getBoundingClientRect();
        return r.top >= top - 0.5 && r.bottom <= bottom + 0.5;
      })
      .map(({ y, row }) => ({ y, text: row.textContent.trimEnd() }));
  });
}
