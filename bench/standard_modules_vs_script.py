#!/usr/bin/env python3
"""Times the standard modules against the script language and python3, side by side in one run.

Rows:
  sort    reads 1,000,000 numbers (a shuffled 0..999999, comma-separated, from a file), sorts
          them ascending numerically and prints the smallest: the modules split the text
          (typeconvert), parse the pieces (arithmetic) and sort the list (sort); the script
          sorts the items numerically; python3 splits, converts and sorts.
  parse   the same without the sort, so that sort minus parse is the sort itself.
  string  builds a 1 MB string by putting a 1 KB piece after it 1024 times and prints its
          length: the modules through the string module's put-after (which copies the target on
          every change, so its cost grows with the square of the count), the script with
          put ... after, python3 with +=.
The module code is written in the assembler's text form, assembled with tvasm and loaded as
an extension by tvrun. Each program runs --runs times (default 3), the three in turn in every
round; the figure is the median processor time (user + system, whole process, start-up
included).

    bench/standard_modules_vs_script.py                  the optimised build's tvrun and tvasm
    bench/standard_modules_vs_script.py --only sort,parse --runs 5
"""
import argparse
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import find_tvrun, time_module_rows  # noqa: E402

NUMBERS_MODULE = """module bench.numbers
kind library
dependency __builtin__ 0
dependency com.tarvish.typeconvert 0
dependency com.tarvish.arithmetic 0
dependency com.tarvish.sort 0
dependency com.tarvish.list 0
value 0 ","
import 0 type String
import 0 type any
import 1 handler XoTypeConvertExecSplitStringByDelimiter
import 2 handler XoArithmeticExecParseListOfStringAsListOfNumber
import 3 handler XoSortExecSortListAscendingNumeric
import 4 handler XoListEvalHeadOf
import 4 handler XoListEvalNumberOfElementsIn
type 0 defined 0
type 1 defined 1
type 2 optional 1
type 3 handler (in 0 pText) returns 2
export SortNumbers 7
export ParseNumbers 8
definition 0 String external 0
definition 1 any external 1
definition 2 Split external 2
definition 3 Parse external 3
definition 4 Sort external 4
definition 5 Head external 5
definition 6 Count external 6
definition 7 SortNumbers handler 3 locals (2 tComma, 2 tPieces, 2 tNumbers, 2 tNothing, 2 tFirst)
  assign-constant 1 0
  invoke 2 2 0 1
  invoke 3 3 2
  invoke 4 4 3
  invoke 5 4 3 5
  return 5
end handler
definition 8 ParseNumbers handler 3 locals (2 tComma, 2 tPieces, 2 tNumbers, 2 tNothing, 2 tCount)
  assign-constant 1 0
  invoke 2 2 0 1
  invoke 3 3 2
  invoke 6 4 3 5
  return 5
end handler
"""

STRING_MODULE = """module bench.string
kind library
dependency __builtin__ 0
dependency com.tarvish.string 0
dependency com.tarvish.codeunit 0
value 0 ""
import 0 type String
import 0 type Number
import 0 type any
import 0 type UInt
import 0 handler RepeatCounted
import 1 handler XoStringExecPutStringAfter
import 2 handler XoCodeunitEvalNumberOfCodeunitsIn
type 0 defined 0
type 1 defined 1
type 2 defined 2
type 3 optional 2
type 4 defined 3
type 5 handler (in 0 pPiece, in 1 pCount) returns 3
export Build 7
definition 0 String external 0
definition 1 Number external 1
definition 2 any external 2
definition 3 UInt external 3
definition 4 Counted external 4
definition 5 PutAfter external 5
definition 6 Length external 6
definition 7 Build handler 5 locals (3 tText, 4 tCounter, 3 tMore, 3 tNothing, 3 tLength)
  assign-constant 2 0
  assign 3 1
Top:
  invoke 4 4 3
  jump-if-false 4 Done
  invoke 5 5 0 2
  jump Top
Done:
  invoke 6 5 2 6
  return 6
end handler
"""


def rows(path, count, piece, times):
    smallest = "0"
    length = str(piece * times)
    return {
        "sort": dict(
            module=NUMBERS_MODULE,
            call="SortNumbers(tText)",
            tvs=f"""on startup
  put url ("file:{path}") into tText
  sort items of tText ascending numeric
  put item 1 of tText
end startup
""",
            py=f"""text = open({path!r}).read()
numbers = [float(x) for x in text.split(",")]
numbers.sort()
print(int(numbers[0]))
""",
            expected=smallest,
        ),
        "parse": dict(
            module=NUMBERS_MODULE,
            call="ParseNumbers(tText)",
            tvs=f"""on startup
  put url ("file:{path}") into tText
  put 0 into tCount
  repeat for each item tItem in tText
    add 1 to tCount
  end repeat
  put tCount
end startup
""",
            py=f"""text = open({path!r}).read()
numbers = [float(x) for x in text.split(",")]
print(len(numbers))
""",
            expected=str(count),
        ),
        "string": dict(
            module=STRING_MODULE,
            call=f"Build(tPiece, {times})",
            tvs=f"""on startup
  put "x" into tPiece
  repeat {piece.bit_length() - 1} times
    put tPiece after tPiece
  end repeat
  put empty into tText
  repeat {times} times
    put tPiece after tText
  end repeat
  put the length of tText
end startup
""",
            py=f"""piece = "x" * {piece}
text = ""
for _ in range({times}):
    text += piece
print(len(text))
""",
            expected=length,
        ),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--count", type=int, default=1000000)
    parser.add_argument("--piece", type=int, default=1024, help="bytes of each piece (a power of two)")
    parser.add_argument("--times", type=int, default=1024)
    parser.add_argument("--timeout", type=float, default=600)
    options = parser.parse_args()
    tvrun = find_tvrun()
    with tempfile.TemporaryDirectory() as work:
        numbers = list(range(options.count))
        random.Random(70).shuffle(numbers)
        data = os.path.join(work, "numbers.txt")
        with open(data, "w") as out:
            out.write(",".join(str(n) for n in numbers))
        table = rows(data, options.count, options.piece, options.times)
        wanted = [name for name in table if not options.only or name in options.only.split(",")]
        # The caller reads the numbers and makes the piece before calling the module.
        doublings = options.piece.bit_length() - 1
        time_module_rows(table, wanted, work, tvrun, options.runs, options.timeout,
                         lambda module_file, row: f'on startup\n  load extension from file "{module_file}"\n'
                                                  f'  put url ("file:{data}") into tText\n  put "x" into tPiece\n'
                                                  f'  repeat {doublings} times\n    put tPiece after tPiece\n'
                                                  f'  end repeat\n  put {row["call"]}\nend startup\n')

if __name__ == "__main__":
    main()
