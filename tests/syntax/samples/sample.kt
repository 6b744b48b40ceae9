// sample.kt: Kotlin for the golden test.
package org.example.sample

import kotlin.math.max

/* A block comment /* that nests */ and goes on
   over lines. TODO: more */
@Target(AnnotationTarget.CLASS)
annotation class Marker(val name: String)

@Marker("point")
data class Point(val x: Int, val y: Int = 0x1F_FF) {
    fun norm(): Double = Math.sqrt((x * x + y * y).toDouble())
}

sealed interface Shape
object Origin : Shape

fun <T : Comparable<T>> List<T>.largest(): T? = maxOrNull()

suspend fun main(args: Array<String>) {
    val p = Point(3, 4)
    var total = 1_000L + 2.5e3.toLong() + 0b1010
    val name = "Kotlin"
    println("Hello, $name! ${p.x + max(p.y, 1)} and ${if (total > 0) "pos" else "neg"}\n")
    val raw = """
        raw $name ${p.norm()} \n stays
    """.trimIndent()
    val c = '\u0041'
    loop@ for (i in 1..10) {
        if (i % 2 == 0) continue@loop
        when (i) {
            3 -> break@loop
            else -> total += i
        }
    }
    val nothing: String? = null
    println(nothing?.length ?: -1)
    val `strange name` = true
}
fun interface Action { fun run() }
value class Meters(val value: Double)
data class Box(val data: Int, val constructor: String) {
    constructor(x: Int) : this(x, "")
    var size: Int = 0
        get() = field
        private set
    init { println(data) }
    fun use(value: Int) = value + data.size
    fun open(): Boolean { return open }
}
