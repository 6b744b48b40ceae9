#!/usr/bin/env Rscript
# sample.R: R for the golden test.

#' Summarise a column.
#' @param df a data.frame
#' @return a list  TODO: more fields
summarise_col <- function(df, col = "value", na.rm = TRUE) {
  x <- df[[col]]
  if (is.null(x) || length(x) == 0L) stop("no column '", col, "'\n")
  m <- mean(x, na.rm = na.rm)
  list(mean = m, n = NROW(x), ok = !is.na(m), hex = 0x1F, big = 1e-3, z = 2i)
}

fit <- lm(y ~ x, data = data.frame(x = 1:10, y = rnorm(10)))
sq <- \(v) v^2
path <- r"(C:\temp\new)"
msg <- r"---[a "quoted" ]-- text]---"
note <- 'it spans
two lines'
`my var` <- c(NA, NA_real_, Inf, NaN, NULL)
res <- fit$coefficients %in% c(1, 2) |> sum()
for (i in seq_len(3)) { if (i %% 2 == 0) next else print(i) }
repeat break
