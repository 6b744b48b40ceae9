/* Sample.java: Java for the golden test. */
package demo;

import java.util.List;

@SuppressWarnings("unchecked")
public final class Sample implements Runnable {
    private static final long BIG = 1_000_000L;
    private final String text = """
        A text block with "quotes"
        and \t escapes.
        """;

    /** Javadoc with a TODO. */
    @Override
    public void run() {
        char c = '\u0041';
        double d = 3.14e2d;
        if (text != null && BIG > 0x10) {
            System.out.println("run: " + c + d);
        }
        for (String s : List.of("a", "b")) {
            synchronized (this) { yieldValue(s); }
        }
    }

    record Pair(int a, int b) {}
}
