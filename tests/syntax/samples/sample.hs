-- sample.hs: Haskell for the golden test.
{-# LANGUAGE ScopedTypeVariables #-}
module Main (main) where

import qualified Data.Map as Map
import Data.List (foldl')

{- A block comment {- that nests -} and
   goes on. TODO: more -}

data Shape = Circle Double | Rect { width :: Double, height :: Double }
  deriving (Show, Eq)

newtype Name = Name String

class Area a where
  area :: a -> Double

instance Area Shape where
  area (Circle r) = pi * r * r
  area (Rect w h) = w * h

total :: [Shape] -> Double
total = foldl' (\acc s -> acc + area s) 0

(-->) :: Int -> Int -> Int
a --> b = a + b  -- an operator, then a comment

main :: IO ()
main = do
  let xs = [Circle 1.5, Rect 2 3e-1]
      n = 0x1F + 0o17 + 1_000
      c = '\n'
      x' = n --> 2
  putStrLn $ "Total: " ++ show (total xs) ++ "\t\"done\""
  if n > 0 then print (Just c) else print Nothing
  case Map.lookup "k" (Map.fromList [("k", x')]) of
    Just v -> print v
    _ -> return ()
