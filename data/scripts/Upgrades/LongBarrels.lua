-- Ship upgrade 1 from the ship yard: bought, it charges its price and carries the ship's balls farther.

local PRICE = 300

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipCannonRange(0.1)
  return 1
end
