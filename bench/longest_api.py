"""The conjugated words of a list as the start of a text sent to a running
yrdic serve --http's /api/longest: how many reach their dictionary form, and
how many have their whole written form as the match (what the reader page
highlights).

usage: python3 bench/longest_api.py URL PAIRS [DICT]
PAIRS: a form, a tab and its dictionary forms (bench/base-forms/japanese.txt)."""

import json
import sys
import urllib.parse
import urllib.request

url, pairs = sys.argv[1], sys.argv[2]
chosen = sys.argv[3:4]
rows = [line.rstrip("\n").split("\t") for line in open(pairs, encoding="utf-8")
        if line.strip() and not line.startswith("#")]
reached = whole = 0
for form, *bases in rows:
    query = [("text", form + "、その")] + [("dict", d) for d in chosen]
    with urllib.request.urlopen(url + "/api/longest?" + urllib.parse.urlencode(query), timeout=10) as answer:
        body = json.load(answer)
    headwords = {r["headword"] for r in body["records"]}
    hit = any(b in headwords for b in bases)
    reached += hit
    whole += body["match"] == form
    if not hit:
        print(f"  {form}: {body['match'] or '-'} {sorted(headwords)[:3]}")
print(f"{reached} of {len(rows)} reach their dictionary form; {whole} of {len(rows)} match as written")
