-- A soldier whose unit was disbanded: he goes home a townsman. His last order ends
-- where he stands; he keeps his looks, and he no longer fights: struck, he does not
-- strike back, and his blows (should any land) do no harm.

function OnCreate(self)
  self:ClearPath()
end

function OnTakeHit(self, attacker)
end

function OnAttackHit(self, victim, damage)
end
