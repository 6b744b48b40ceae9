// sample.dart: Dart for the golden test.
import 'dart:async';

/// A documented class.
/* Block /* nested */ comment. */
@immutable
class Point {
  final int x, y;
  const Point(this.x, this.y);

  double distanceTo(Point other) {
    final dx = x - other.x, dy = y - other.y;
    return sqrt(dx * dx + dy * dy);
  }

  @override
  String toString() => 'Point($x, ${y + 1})';
}

enum Color { red, green }

Future<void> main(List<String> args) async {
  var p = Point(3, 0x1F);
  final name = "Dart";
  print("Hello, $name! ${p.distanceTo(Point(0, 0))}\n");
  print(r'raw $name \n');
  var multi = '''
  Lines with $name and 'quotes'
  ''';
  const big = 1e10, small = 0.5, n = 1_000_000;
  String? maybe;
  print(maybe?.length ?? -1);
  if (args.isEmpty) {
    await Future.delayed(Duration(seconds: 1));
  }
  var sym = #mySymbol;
}
