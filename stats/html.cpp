// zindrako class --html: one self-contained page a teacher opens in a
// browser. It loads nothing from outside itself (its policy forbids it):
// the style and the small script that sorts the class table by any column
// are inline, and every chart is inline SVG with a text alternative. Real
// tables with headers, for screen readers; A4 when printed.
#include "platform/platform.h"
#include "quorvel/game/game.h"
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Makes text fit for both element content and quoted attributes: "A<B" becomes "A&lt;B". It works
// byte by byte, and the bytes of a longer UTF-8 character pass through unchanged.
std::string esc(const std::string& s)
{
    std::string out;
    for (char c : s)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    return out;
}

// A byte as two lower-case hexadecimal digits.
std::string hexbyte(uint8_t c)
{
    static const char hex[] = "0123456789abcdef";
    // The high four bits pick the first digit and the low four the second: 167 gives "a7".
    return std::string(1, hex[c >> 4]) + hex[c & 15];
}

// The id of a player's section: "p" and the name's bytes in hexadecimal, so
// that any name makes a valid and distinct id.
std::string anchor(const std::string& name)
{
    // "Al" becomes "p416c", and the empty name just "p". The class table's links and the section
    // ids both come from here, so they have to change together.
    std::string id = "p";
    for (unsigned char c : name)
        id += hexbyte(c);
    return id;
}

// A cell; a number carries its value for sorting.
std::string td(const std::string& text) { return "<td>" + esc(text) + "</td>"; }
// Shows one text and sorts by another: 2 right of 3 shows "67%" but carries 66.667 in data-v,
// which the script reads as a number. The class n aligns the cell to the right.
std::string tdn(double v, const std::string& text)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return "<td class=\"n\" data-v=\"" + std::string(buf) + "\">" + esc(text) + "</td>";
}
std::string tdn(int64_t v) { return tdn(double(v), std::to_string(v)); }

// A sortable heading holds a button, which the script looks up in each heading of the class table
// and which can be reached from the keyboard. The other tables get plain headings.
std::string thead(const std::vector<std::string>& heads, bool sortable)
{
    std::string out = "<thead><tr>";
    for (const std::string& h : heads)
        out += sortable ? "<th scope=\"col\"><button type=\"button\">" + esc(h) + "</button></th>"
                        : "<th scope=\"col\">" + esc(h) + "</th>";
    return out + "</tr></thead>";
}

// Colours of the modes on white: the darker half of each chart colour in
// the VGA palette (light blue 9 to blue 1, and so on).
std::string tint(const std::string& mode)
{
    const gamemode* m = menugame(mode);
    if (!m)
        return challengeword(mode) ? "#000000" : "#777777";
    std::string out = "#";
    for (uint8_t six : pf_vgapal[m->colour - 8])
        out += hexbyte(pf_dac8(six));
    return out;
}

// The chart's frame in the page's units; the key goes under it, three to
// a row.
const int chartwidth = 640, left = 60, right = 620, top = 14, bottom = 200;

int xof(const chartspan& c, int64_t t)
{
    return c.last == c.first ? (left + right) / 2 : left + int((t - c.first) * (right - left) / (c.last - c.first));
}

int yof(const chartspan& c, int64_t s) { return bottom - int(std::max(s, int64_t(0)) * (bottom - top) / c.high); }

// The scale: lines at 0, half and the top, labelled on the left, and the
// first and last dates under the time axis.
std::string chartscale(const chartspan& c)
{
    std::string out;
    for (int64_t s : {int64_t(0), c.high / 2, c.high}) {
        const std::string ys = std::to_string(yof(c, s));
        out += "<line class=\"grid\" x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(right) + "\" y1=\"" +
               ys + "\" y2=\"" + ys + "\"/><text x=\"" + std::to_string(left - 6) + "\" y=\"" +
               std::to_string(yof(c, s) + 4) + "\" text-anchor=\"end\">" + std::to_string(s) + "</text>";
    }
    return out + "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(bottom + 18) + "\">" +
           startof(*c.done.front()).substr(0, 10) + "</text><text x=\"" + std::to_string(right) + "\" y=\"" +
           std::to_string(bottom + 18) + "\" text-anchor=\"end\">" + startof(*c.done.back()).substr(0, 10) + "</text>";
}

// A mode's games joined up, each a dot, in the mode's colour.
std::string modeline(const chartspan& c, const std::string& mode)
{
    std::string points, dots;
    for (const playedgame* g : c.done) {
        if (modeof(*g) != mode)
            continue;
        const std::string px = std::to_string(xof(c, whenof(*g))), py = std::to_string(yof(c, g->score));
        points += (points.empty() ? "" : " ") + px + "," + py;
        dots += "<circle cx=\"" + px + "\" cy=\"" + py + "\" r=\"3\"/>";
    }
    return "<g fill=\"" + tint(mode) + "\" stroke=\"" + tint(mode) + "\"><polyline fill=\"none\" points=\"" + points +
           "\"/>" + dots + "</g>";
}

// The mode's place in the key, the `key`th from 0.
std::string modekey(const std::string& mode, int key)
{
    const int kx = left + (key % 3) * 190, ky = bottom + 30 + (key / 3) * 18;
    return "<g><rect x=\"" + std::to_string(kx) + "\" y=\"" + std::to_string(ky) +
           "\" width=\"10\" height=\"10\" fill=\"" + tint(mode) + "\"/><text x=\"" + std::to_string(kx + 14) +
           "\" y=\"" + std::to_string(ky + 9) + "\">" + esc(modename(mode)) + "</text></g>";
}

// A mode's line in words: its games, their lowest and highest score, the
// last.
std::string modewords(const chartspan& c, const std::string& mode)
{
    int32_t lo = INT32_MAX, hi = INT32_MIN, count = 0, lastscore = 0;
    for (const playedgame* g : c.done)
        if (modeof(*g) == mode) {
            lo = std::min(lo, g->score);
            hi = std::max(hi, g->score);
            lastscore = g->score;
            count++;
        }
    return modename(mode) + ", " + std::to_string(count) + " game" + (count == 1 ? "" : "s") + ", scores from " +
           std::to_string(lo) + " to " + std::to_string(hi) + ", the last " + std::to_string(lastscore);
}

// The chart of a player's finished games: score over time, a line for each
// mode, the first and last dates under the axis, and in words the same.
std::string chart(const pupil& p, int n)
{
    const chartspan c = spanof(p.games);
    if (c.done.empty())
        return "<p>No finished games yet, so no chart.</p>";
    const std::string id = "c" + std::to_string(n);
    const int h = bottom + 30 + 18 * int((c.modes.size() + 2) / 3);
    std::string words = "Scores of " + std::to_string(c.done.size()) + " finished game" +
                        (c.done.size() == 1 ? "" : "s") + " from " + startof(*c.done.front()).substr(0, 10) + " to " +
                        startof(*c.done.back()).substr(0, 10) + ": ";
    std::string lines = chartscale(c);
    int key = 0;
    for (const std::string& m : c.modes) {
        lines += modeline(c, m) + modekey(m, key);
        words += std::string(key > 0 ? "; " : "") + modewords(c, m);
        key++;
    }
    words += ".";
    const std::string svg = "<svg viewBox=\"0 0 " + std::to_string(chartwidth) + " " + std::to_string(h) +
                            "\" role=\"img\" aria-labelledby=\"" + id + "t " + id + "d\"><title id=\"" + id +
                            "t\">Scores over time of " + esc(whoshown(p.name)) + "</title><desc id=\"" + id + "d\">" +
                            esc(words) + "</desc><line class=\"axis\" x1=\"" + std::to_string(left) + "\" x2=\"" +
                            std::to_string(left) + "\" y1=\"" + std::to_string(top) + "\" y2=\"" +
                            std::to_string(bottom) + "\"/>" + lines + "</svg>";
    return "<figure>" + svg + "<figcaption>" + esc(words) + "</figcaption></figure>";
}

const char* const style = R"(
body { font-family: sans-serif; margin: 1.5em; color: #000; background: #fff; max-width: 60em; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; }
caption { text-align: left; font-weight: bold; padding: 0.3em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: bold; border: 0; background: none; padding: 0; cursor: pointer; }
th[aria-sort=ascending] button::after { content: " \25B2"; }
th[aria-sort=descending] button::after { content: " \25BC"; }
figure { margin: 0.5em 0; }
svg { width: 100%; max-width: 40em; height: auto; font-size: 14px; }
svg .grid { stroke: #ccc; stroke-dasharray: 2 3; }
svg .axis { stroke: #000; }
section { border-top: 1px solid #999; margin-top: 1.5em; }
@media screen and (max-width: 40em) {
  body { margin: 0.5em; }
  table { display: block; max-width: 100%; overflow-x: auto; }
  th, td { white-space: nowrap; }
}
@page { size: A4; margin: 15mm; }
@media print {
  body { margin: 0; max-width: none; font-size: 10pt; }
  section { break-before: page; border: 0; }
  table, figure { break-inside: avoid; }
  th button::after { content: "" !important; }
  .hint { display: none; }
  a { color: inherit; text-decoration: none; }
}
)";

// Sorts the class table by the column whose heading is pressed, again the
// other way round; the page's address may name one as #sort=N (from 0).
const char* const script = R"(
(function () {
  var table = document.getElementById('class');
  var heads = table.tHead.rows[0].cells;
  function key(cell) {
    var v = cell.getAttribute('data-v');
    return v === null ? cell.textContent.toLowerCase() : parseFloat(v);
  }
  function sortby(col, down) {
    var body = table.tBodies[0], rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a.cells[col]), y = key(b.cells[col]);
      return (x < y ? -1 : x > y ? 1 : 0) * (down ? -1 : 1);
    });
    rows.forEach(function (r) { body.appendChild(r); });
    for (var i = 0; i < heads.length; i++) heads[i].removeAttribute('aria-sort');
    heads[col].setAttribute('aria-sort', down ? 'descending' : 'ascending');
  }
  Array.prototype.forEach.call(heads, function (th, col) {
    th.querySelector('button').addEventListener('click', function () {
      sortby(col, th.getAttribute('aria-sort') === 'ascending');
    });
  });
  var m = /^#sort=(\d+)(-?)$/.exec(location.hash);
  if (m && +m[1] < heads.length) sortby(+m[1], m[2] === '-');
})();
)";

bool appendpiece(void* sink, const void* buf, int32_t n)
{
    static_cast<std::string*>(sink)->append(static_cast<const char*>(buf), size_t(n));
    return true;
}
// The page's head, its heading and what it is made from.
std::string pagehead(const std::string& source, size_t players)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>ZINDRAKO class report</title>\n<style>" +
           std::string(style) + "</style>\n</head>\n<body>\n<h1>Class report</h1>\n<p>From " + esc(source) + ": " +
           std::to_string(players) + " player" + (players == 1 ? "" : "s") + ". Times are in seconds.</p>\n";
}

// The class side by side, a row for each player that links to their
// section; the table the script sorts.
std::string classtable(const std::vector<pupil>& pupils)
{
    std::string out =
        "<table id=\"class\"><caption>The class <span class=\"hint\">(press a heading to sort by it)</span></caption>" +
        thead({"Player", "games", "finished", "answers", "right", "median s", "last played"}, true) + "<tbody>";
    for (const pupil& p : pupils) {
        int32_t finished = 0;
        for (const playedgame& g : p.games)
            finished += g.finished;
        const double pct = p.answers == 0 ? 0 : 100.0 * p.right / double(p.answers);
        const double med = medianticks(p);
        out += "<tr><th scope=\"row\"><a href=\"#" + anchor(p.name) + "\">" + esc(whoshown(p.name)) + "</a></th>" +
               tdn(int64_t(p.games.size())) + tdn(finished) + tdn(int64_t(p.answers)) +
               tdn(pct, std::to_string(std::llround(pct)) + "%") + tdn(med, inseconds(med)) + "<td data-v=\"" +
               std::to_string(utcseconds(p.last)) + "\">" + esc(minute(p.last)) + "</td></tr>";
    }
    return out + "</tbody></table>\n";
}

// The day's challenge of the class word, ranked.
std::string challengetable(const classbook& c)
{
    const std::vector<ranked> rank = ranking(c.games, c.date, c.classword, c.trusted);
    std::string out = "<table id=\"challenge\"><caption>Challenge of " + esc(c.date) +
                      (c.classword.empty() ? "" : ", class " + esc(c.classword)) + "</caption>";
    if (rank.empty())
        return out + "<tbody><tr><td>No one has played it to its end.</td></tr></tbody></table>\n";
    out += thead({"Place", "Player", "score", "right", "seconds"}, false) + "<tbody>";
    int place = 0;
    for (const ranked& r : rank)
        out += "<tr>" + tdn(++place) + "<th scope=\"row\">" + esc(whoshown(r.player)) + "</th>" + tdn(r.score) +
               tdn(r.right) + tdn(double(r.ticks), inseconds(double(r.ticks))) + "</tr>";
    return out + "</tbody></table>\n";
}

// The best of each score table, when the folder has a score file.
std::string scoretable(const classbook& c)
{
    if (!c.scored)
        return "";
    std::string out = "<table id=\"scores\"><caption>Score tables, the best " + std::to_string(classbest) +
                      " of each</caption>" + thead({"Table", "place", "name", "score", "date"}, false) + "<tbody>";
    for (const scoreentry& e : c.scores)
        if (e.place <= classbest)
            out += "<tr>" + td(tablename(e.table)) + tdn(e.place) + "<th scope=\"row\">" + esc(e.name) + "</th>" +
                   tdn(e.score) + td(e.date) + "</tr>";
    return out + "</tbody></table>\n";
}

// A player's games, mode by mode.
std::string modestable(const pupil& p)
{
    std::string out = "<table class=\"modes\"><caption>Games of " + esc(whoshown(p.name)) + "</caption>" +
                      thead({"Game", "played", "finished", "best", "last 10", "trend"}, false) + "<tbody>";
    for (const modefigures& f : bymode(p.games))
        out += "<tr><th scope=\"row\">" + esc(modename(f.mode)) + "</th>" + tdn(f.games) + tdn(f.finished) +
               (f.hasbest ? tdn(f.best) : td("-")) + (f.haslast ? tdn(f.last10, decimal(f.last10)) : td("-")) +
               (f.hastrend ? tdn(f.trend, signeddecimal(f.trend)) : td("-")) + "</tr>";
    return out + "</tbody></table>\n";
}

// A player's answers, kind of problem by kind.
std::string kindstable(const pupil& p)
{
    std::string out = "<table class=\"kinds\"><caption>Problems of " + esc(whoshown(p.name)) + "</caption>" +
                      thead({"Kind", "answers", "right", "median s"}, false) + "<tbody>";
    for (const kindfigures& f : bykind(p.kinds)) {
        const double pct = 100.0 * f.right / f.answers;
        out += "<tr><th scope=\"row\">" + std::string(kindnames[f.kind]) + "</th>" + tdn(f.answers) +
               tdn(pct, std::to_string(std::llround(pct)) + "%") + tdn(f.ticks, inseconds(f.ticks)) + "</tr>";
    }
    return out + "</tbody></table>\n";
}

// The problems a player missed most often.
std::string missedtable(const pupil& p)
{
    const std::vector<missed> miss = mostmissed(p);
    if (miss.empty())
        return "<p>No problem missed.</p>\n";
    std::string out = "<table class=\"missed\"><caption>Missed most often by " + esc(whoshown(p.name)) + "</caption>" +
                      thead({"Problem", "answer", "times", "last missed"}, false) + "<tbody>";
    for (const missed& m : miss)
        out += "<tr><th scope=\"row\">" + esc(m.question) + "</th>" + td(m.answer) + tdn(m.times) + td(minute(m.last)) +
               "</tr>";
    return out + "</tbody></table>\n";
}

// A player's section: the `n`th chart (from 0) and the tables.
std::string section(const pupil& p, int n)
{
    const std::string id = anchor(p.name);
    return "<section id=\"" + id + "\" aria-labelledby=\"" + id + "h\">\n<h2 id=\"" + id + "h\">" +
           esc(whoshown(p.name)) + "</h2>\n" + chart(p, n) + "\n" + modestable(p) + kindstable(p) + missedtable(p) +
           "</section>\n";
}

bool handover(pf_put put, void* sink, const std::string& part) { return put(sink, part.data(), int32_t(part.size())); }
}  // namespace

bool classhtmlto(const classbook& c, const std::string& source, pf_put put, void* sink)
{
    // Handed over a part at a time (the head and the class's tables, then
    // each player's section, then the script), so that no more than a
    // section is ever held.
    if (!handover(put, sink,
                  pagehead(source, c.pupils.size()) + classtable(c.pupils) + challengetable(c) + scoretable(c)))
        return false;
    int n = 0;
    for (const pupil& p : c.pupils)
        if (!handover(put, sink, section(p, n++)))
            return false;
    return handover(put, sink, "<script>" + std::string(script) + "</script>\n</body>\n</html>\n");
}

std::string classhtml(const classbook& c, const std::string& source)
{
    std::string page;
    classhtmlto(c, source, appendpiece, &page);
    return page;
}
