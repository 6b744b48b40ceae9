// sample.scala: Scala for the golden test.
package example

import scala.collection.mutable

/* A comment /* nesting */ over
   two lines. */
@deprecated("use Shape2", "1.0")
sealed trait Shape:
  def area: Double

case class Circle(r: Double) extends Shape:
  def area: Double = math.Pi * r * r

object Main extends App {
  val xs = List(1, 2, 3_000, 0xFF, 1.5e3, 10L)
  val name = "Scala"
  val greeting = s"Hello, $name! ${xs.map(_ * 2).sum} items\n"
  val formatted = f"$name%s has ${xs.size}%d items"
  val path = raw"C:\temp\$name"
  val block = """no \n escape
    here""".stripMargin
  val c = 'x'
  val sym = 'legacy
  def classify(x: Any): String = x match {
    case i: Int if i > 0 => "positive"
    case s: String       => s"string $s"
    case _               => "other"
  }
  for (x <- xs if x > 1) yield x
  given Ordering[Int] = Ordering.Int
  val none: Option[Int] = None
}
