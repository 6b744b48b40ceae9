// sample.swift: Swift for the golden test.
import Foundation

/* Comments /* nest */ in Swift. FIXME: none */
@available(macOS 12, *)
protocol Shape {
    var area: Double { get }
}

struct Circle: Shape, Codable {
    let radius: Double
    var area: Double { return .pi * radius * radius }
}

enum Token { case number(Int), word(String) }

final class Counter {
    private(set) var count = 0x_FF + 1_000 + 0b1010 + 0o17
    func increment(by step: Int = 1) -> Int {
        count += step
        return count
    }
}

#if DEBUG
let mode = "debug"
#else
let mode = "release"
#endif

func describe(_ value: Any?) async throws -> String {
    guard let value = value else { return "nil" }
    let c = Circle(radius: 2.5e-1)
    let text = "value \(value) has area \(String(format: "%.2f", c.area))\n"
    let raw = #"raw \(not) "quoted" \#(value)"#
    let block = """
        Multi-line with "quotes" and \(mode)
        """
    let sel = #selector(Counter.increment(by:))
    return [text, raw, block].map { $0.uppercased() }.joined()
}
